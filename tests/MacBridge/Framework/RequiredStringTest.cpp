/*
 * Runs requiredString over a table of arguments: accepted text comes back untouched, spaces
 * included, and the rest is refused with one and the same error.
 */
#include "MacBridge/Framework/RequiredString.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/Job.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(RequiredString, givesTheTextAsSentOrRefuses)
{
    const ExecutorError required(QStringLiteral("“name” is required."), ErrorCode::failed);
    // No value means the argument is left out of the job; no expected text means a refusal. The
    // line break is accepted while spaces and tabs are not, so a general trim of white space would
    // break that case.
    const struct {
        const char* label;
        std::optional<JSONValue> value;
        std::optional<QString> expected;
    } cases[] = {
        { "text", JSONValue(" Daily Report "), QStringLiteral(" Daily Report ") },
        { "line break counts as content", JSONValue("\n"), QStringLiteral("\n") },
        { "missing", std::nullopt, std::nullopt },
        { "empty", JSONValue(""), std::nullopt },
        { "spaces and tabs", JSONValue(" \t "), std::nullopt },
        { "number", JSONValue(3), std::nullopt },
        { "null", JSONValue(nullptr), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Job job;
        if (c.value)
            job.args.emplace(QStringLiteral("name"), *c.value);
        if (c.expected) {
            EXPECT_EQ(requiredString(job, QStringLiteral("name")), *c.expected);
            continue;
        }
        try {
            requiredString(job, QStringLiteral("name"));
            ADD_FAILURE() << "accepted";
        } catch (const ExecutorError& error) {
            // Compares the whole error, so a missing, blank or wrongly typed argument can't be
            // told apart by the caller.
            EXPECT_EQ(error, required);
        }
    }
}
