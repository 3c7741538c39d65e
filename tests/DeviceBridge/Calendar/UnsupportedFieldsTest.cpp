/*
 * Checks how arguments that a reminder or calendar job cannot honour are detected and then
 * reported in its result. One test covers which argument values count as given, the other the
 * marks that annotate adds to a result object, so the second rests on the rules pinned by the
 * first.
 */
#include "DeviceBridge/Calendar/UnsupportedFields.h"

#include "DeviceBridge/Calendar/Route.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

JSONObject args(const char* text)
{
    return *JSONValue::parse(QByteArrayView(text)).object();
}

JSONValue json(const char* text)
{
    return JSONValue::parse(QByteArrayView(text));
}

TEST(UnsupportedFields, CountsOnlyArgumentsThatSaySomething)
{
    // The expected names follow the order of the field list, not that of the arguments. A 0 and an
    // empty object count as given; false, null, an empty array and an empty string do not, as the
    // next check shows.
    EXPECT_EQ(UnsupportedFields::given(UnsupportedFields::reminders(),
                  args(R"({"early_reminder":{},"tags":["a"],"urgent":0,"flag":true,"subtasks":"x","title":"t"})")),
        (QStringList { "urgent", "flag", "tags", "subtasks", "early_reminder" }));
    EXPECT_EQ(UnsupportedFields::given(UnsupportedFields::reminders(),
                  args(R"({"urgent":false,"flagged":null,"tags":[],"subtasks":""})")),
        QStringList {});
    EXPECT_EQ(UnsupportedFields::given(UnsupportedFields::calendar(), args(R"({"invitees":["a"],"attendees":[{}]})")),
        (QStringList { "attendees", "invitees" }));
}

TEST(UnsupportedFields, AnnotatesObjectResults)
{
    // The two kinds of mark follow different rules. A null "urgent" is left out of
    // unsupported_fields, yet its mere presence adds urgent_applied, even with the calendar list.
    // An existing route is replaced, and a result that is not an object comes back untouched,
    // without even a route.
    const struct {
        const char* name;
        const char* result;
        const char* args;
        const QStringList& list;
        const QString& route;
        const char* annotated;
    } cases[] = {
        { "a flag by its presence alone, an empty array not given", "{}", R"({"flag":false,"tags":[]})",
            UnsupportedFields::reminders(), Route::eventKit, R"({"flagged_applied":false,"route":"device_eventkit"})" },
        { "every mark", R"({"id":"r1","route":"old"})", R"({"urgent":null,"flagged":true,"tags":["x"]})",
            UnsupportedFields::reminders(), Route::eventKit,
            R"({"id":"r1","unsupported_fields":["flagged","tags"],"urgent_applied":false,"flagged_applied":false,"route":"device_eventkit"})" },
        { "urgent on a calendar job too", R"({"id":"e1"})", R"({"urgent":true,"attendees":["a@b.c"]})",
            UnsupportedFields::calendar(), Route::eventKit,
            R"({"id":"e1","unsupported_fields":["attendees"],"urgent_applied":false,"route":"device_eventkit"})" },
        { "nothing to report", R"({"id":"c1"})", R"({"name":"Ann"})", UnsupportedFields::calendar(), Route::contacts,
            R"({"id":"c1","route":"device_contacts"})" },
        { "a text result unchanged", R"("done")", R"({"urgent":true})", UnsupportedFields::reminders(), Route::eventKit,
            R"("done")" },
        { "an array result unchanged", "[1]", R"({"tags":["x"]})", UnsupportedFields::reminders(), Route::eventKit, "[1]" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnsupportedFields::annotate(json(c.result), args(c.args), c.list, c.route), json(c.annotated)) << c.name;
}

} // namespace
