/*
 * Checks that AppVersion::format joins the short version and the build as "1.4 (87)", drops a
 * build that is empty or not text, and gives nullopt when the short version is missing, empty or
 * not text.
 */
#include "DeviceBridge/Cloud/AppVersion.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(AppVersion, FormatsTheShortVersionAndTheBuild)
{
    struct Case {
        const char* name;
        JSONValue info;
        std::optional<QString> text;
    };
    const Case cases[] = {
        { "both", JSONValue::object({ { "CFBundleShortVersionString", "1.4" }, { "CFBundleVersion", "87" } }), "1.4 (87)" },
        { "empty build", JSONValue::object({ { "CFBundleShortVersionString", "2.0" }, { "CFBundleVersion", "" } }), "2.0" },
        { "build not text", JSONValue::object({ { "CFBundleShortVersionString", "2.0" }, { "CFBundleVersion", 5 } }), "2.0" },
        { "no short version", JSONValue::object({ { "CFBundleVersion", "87" } }), std::nullopt },
        { "short version a number", JSONValue::object({ { "CFBundleShortVersionString", 2 } }), std::nullopt },
        { "empty short version", JSONValue::object({ { "CFBundleShortVersionString", "" } }), std::nullopt },
        { "empty dictionary", JSONValue::object({}), std::nullopt },
    };
    // The result of object() is dereferenced unchecked, so a row's info has to be a JSON object,
    // even if an empty one.
    for (const Case& c : cases)
        EXPECT_EQ(AppVersion::format(*c.info.object()), c.text) << c.name;
}
