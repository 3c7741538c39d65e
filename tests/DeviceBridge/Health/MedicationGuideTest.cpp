/*
 * Covers the path of a medication from raw JSON arguments to the words and results built from it.
 * MedicationGuide::read checks and tidies the arguments, and either returns a guide or throws an
 * ExecutorError whose message names the bad field. The later tests feed accepted guides to
 * askedBy(), details() and schedule(), which produce the text for the user. The last test fixes
 * the constant texts and the JSON reported for each outcome of the screen.
 */
#include "DeviceBridge/Health/MedicationGuide.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

// Expects a JSON object. Any other value would leave objectValue() empty, and the dereference
// would be undefined, so rows put their bad values inside an object.
Args args(JSONValue object)
{
    return Args(*object.objectValue());
}

// The tests' way into read(). It lets ExecutorError through to the caller and takes its argument
// by value, so a const table row is copied and stays intact.
MedicationGuide guideOf(JSONValue object)
{
    return MedicationGuide::read(args(std::move(object)));
}

// The first row has both an unknown key and no name, and must report the key: unknown keys are
// checked before the name. A missing name is "required", while a null one gets the message about
// text, because the key is there.
TEST(MedicationGuideTest, ReadRefusesWithItsMessages)
{
    // One character over the limit of 80 for a name.
    const QString eightyOne(81, u'x');
    // Rows break one rule at a time where they can. The seven times are all valid, so just their
    // number is at fault. The eight days include monday twice and would be seven without the
    // repeat, so the limit applies to the list as sent. The delete character is written as "a\x7F"
    // "b" in two literals because a hex escape takes in every hex digit after it, and "b" is one.
    // Times need two-digit hours and minutes in range, so 8:30, 24:00 and 08:60 fail.
    struct Case {
        const char* name;
        JSONValue arguments;
        const char* message;
    } cases[] = {
        { "an unknown key, before the name is looked at", JSONValue::object({ { "dose", "1" } }),
          "\"dose\" isn't part of a medication to add." },
        { "an unknown key beside a valid name", JSONValue::object({ { "name", "Ibuprofen" }, { "colour", "red" } }),
          "\"colour\" isn't part of a medication to add." },
        { "no name", JSONValue::object({ { "form", "tablet" } }), "\"name\" is required." },
        { "a blank name", JSONValue::object({ { "name", " \n " } }), "\"name\" is text of at most 80 characters." },
        { "a name that is not text", JSONValue::object({ { "name", 12 } }), "\"name\" is text of at most 80 characters." },
        { "a null name", JSONValue::object({ { "name", nullptr } }), "\"name\" is text of at most 80 characters." },
        { "a long name", JSONValue::object({ { "name", eightyOne } }), "\"name\" is text of at most 80 characters." },
        { "a control character", JSONValue::object({ { "name", "Ibu\tprofen" } }), "\"name\" is text of at most 80 characters." },
        { "a delete character", JSONValue::object({ { "name", "Aspirin" }, { "note", "a\x7F" "b" } }),
          "\"note\" is text of at most 200 characters." },
        { "seven times", JSONValue::object({ { "name", "A" }, { "times", JSONValue::array({ "01:00", "02:00", "03:00", "04:00", "05:00", "06:00", "07:00" }) } }),
          "\"times\" are up to 6 times of day like 18:45." },
        { "8:30", JSONValue::object({ { "name", "A" }, { "times", JSONValue::array({ "8:30" }) } }),
          "\"times\" are up to 6 times of day like 18:45." },
        { "24:00", JSONValue::object({ { "name", "A" }, { "times", JSONValue::array({ "24:00" }) } }),
          "\"times\" are up to 6 times of day like 18:45." },
        { "08:60", JSONValue::object({ { "name", "A" }, { "times", JSONValue::array({ "08:60" }) } }),
          "\"times\" are up to 6 times of day like 18:45." },
        { "08:30:00", JSONValue::object({ { "name", "A" }, { "times", JSONValue::array({ "08:30:00" }) } }),
          "\"times\" are up to 6 times of day like 18:45." },
        { "-1:30", JSONValue::object({ { "name", "A" }, { "times", JSONValue::array({ "-1:30" }) } }),
          "\"times\" are up to 6 times of day like 18:45." },
        { "a capital day", JSONValue::object({ { "name", "A" }, { "days", JSONValue::array({ "Monday" }) } }),
          "\"days\" are weekdays, monday to sunday." },
        { "eight days", JSONValue::object({ { "name", "A" }, { "days", JSONValue::array({ "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday", "monday" }) } }),
          "\"days\" are weekdays, monday to sunday." },
        { "as needed with a time", JSONValue::object({ { "name", "A" }, { "as_needed", true }, { "times", JSONValue::array({ "08:00" }) } }),
          "An as-needed medication has no times or days." },
        { "as needed with a day", JSONValue::object({ { "name", "A" }, { "as_needed", true }, { "days", JSONValue::array({ "monday" }) } }),
          "An as-needed medication has no times or days." },
        { "a long strength", JSONValue::object({ { "name", "A" }, { "strength", QString(41, u'5') } }),
          "\"strength\" is text of at most 40 characters." },
        { "an empty form", JSONValue::object({ { "name", "A" }, { "form", "" } }), "\"form\" is text of at most 40 characters." },
        { "a long note", JSONValue::object({ { "name", "A" }, { "note", QString(201, u'n') } }),
          "\"note\" is text of at most 200 characters." },
    };
    for (const Case& c : cases) {
        try {
            guideOf(c.arguments);
            // Reached when read() throws nothing. Without this line a row that is wrongly accepted
            // would pass unnoticed.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const ExecutorError& error) {
            EXPECT_EQ(error.message().toStdString(), c.message) << c.name;
            // Whichever field is at fault, the code stays invalidInput; the message alone tells
            // the cases apart.
            EXPECT_EQ(error.code(), ErrorCode::invalidInput) << c.name;
        }
    }
}

TEST(MedicationGuideTest, ReadKeepsWhatItAccepts)
{
    // Shows what read() tidies instead of refusing. The name loses its outer blanks, and elements
    // that aren't text (7 and false) are dropped. Days come back once each in week order, so
    // friday, monday, friday turns into monday, friday. Times stay spelled as sent. The text "yes"
    // doesn't count as true for as_needed; if it did, the times and days beside it would be
    // refused.
    const MedicationGuide guide = guideOf(JSONValue::object({
        { "name", "  Metformin " },
        { "strength", "500 mg" },
        { "form", "tablet" },
        { "times", JSONValue::array({ "+8:30", "18::45", 7 }) },
        { "days", JSONValue::array({ "friday", "monday", "friday", false }) },
        { "as_needed", "yes" },
        { "note", "With food." },
        { "requested_by", "Claude" },
    }));
    // Starts from a default guide, so the comparison also checks that a field not set here, such
    // as the as-needed flag, kept its default.
    MedicationGuide expected;
    expected.name = "Metformin";
    expected.strength = "500 mg";
    expected.form = "tablet";
    expected.times = QStringList { "+8:30", "18::45" };
    expected.days = QStringList { "monday", "friday" };
    expected.note = "With food.";
    expected.requestedBy = "Claude";
    EXPECT_EQ(guide, expected);
    EXPECT_EQ(guide.askedBy(), "Asked by Claude");
    EXPECT_EQ(guide.details(), QString("500 mg tablet"));

    // A name of 80 characters fits, counted as a person sees them: an accented letter is one.
    const QString accented = QString(79, u'a') + QStringLiteral("e\u0301");
    // The string has 81 UTF-16 units, 79 plus a letter and its combining accent, so a limit based
    // on QString::size() would refuse it. The result must also keep the accent as a separate code
    // point.
    EXPECT_EQ(guideOf(JSONValue::object({ { "name", accented } })).name, accented);
}

// The requester is held to a softer rule than the name, form or note: a bad one is dropped, and
// the medication is still accepted.
TEST(MedicationGuideTest, AnUnreadableRequesterIsDroppedQuietly)
{
    // Too long, not text, and blank. Each must end up like a missing requester.
    for (const JSONValue& requester : { JSONValue(QString(81, u'r')), JSONValue(3), JSONValue("  ") }) {
        const MedicationGuide guide = guideOf(JSONValue::object({ { "name", "A" }, { "form", "drops" }, { "requested_by", requester } }));
        EXPECT_EQ(guide.requestedBy, std::nullopt) << JSCompatibleJSON::stringify(requester).toStdString();
        EXPECT_EQ(guide.askedBy(), "Asked by your AI agent");
        EXPECT_EQ(guide.details(), QString("drops"));
    }
    // With neither strength nor form there is nothing to show, and details() gives no value rather
    // than an empty string.
    EXPECT_EQ(guideOf(JSONValue::object({ { "name", "A" } })).details(), std::nullopt);
}

TEST(MedicationGuideTest, ScheduleWords)
{
    const QLocale us("en_US");
    // An expected nullopt means there is no schedule to show: days without times give none. Naming
    // all seven days reads the same as naming none, "Every day". Days appear in week order
    // whatever order they were sent in, and times follow the locale, so 18:45 is "6:45 PM" in US
    // English and "18:45" in German.
    struct Case {
        const char* name;
        JSONValue arguments;
        QLocale locale;
        std::optional<QString> schedule;
    } cases[] = {
        { "two days, two times", JSONValue::object({ { "name", "A" }, { "times", JSONValue::array({ "08:00", "20:00" }) }, { "days", JSONValue::array({ "friday", "monday" }) } }),
          us, "Mondays and Fridays at 8:00 AM and 8:00 PM" },
        { "three days, three times", JSONValue::object({ { "name", "A" }, { "times", JSONValue::array({ "07:05", "12:00", "23:59" }) }, { "days", JSONValue::array({ "sunday", "tuesday", "saturday" }) } }),
          us, "Tuesdays, Saturdays and Sundays at 7:05 AM, 12:00 PM and 11:59 PM" },
        { "every day named", JSONValue::object({ { "name", "A" }, { "times", JSONValue::array({ "09:00" }) }, { "days", JSONValue::array({ "sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday" }) } }),
          us, "Every day at 9:00 AM" },
        { "no days", JSONValue::object({ { "name", "A" }, { "times", JSONValue::array({ "09:00" }) } }), us, "Every day at 9:00 AM" },
        { "signed and doubled colon", JSONValue::object({ { "name", "A" }, { "times", JSONValue::array({ "+8:30", "18::45" }) } }),
          us, "Every day at 8:30 AM and 6:45 PM" },
        { "German", JSONValue::object({ { "name", "A" }, { "times", JSONValue::array({ "18:45" }) } }), QLocale("de_DE"), "Every day at 18:45" },
        { "as needed", JSONValue::object({ { "name", "A" }, { "as_needed", true } }), us, "As needed" },
        { "no times", JSONValue::object({ { "name", "A" }, { "days", JSONValue::array({ "monday" }) } }), us, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(guideOf(c.arguments).schedule(c.locale), c.schedule) << c.name;
}

TEST(MedicationGuideTest, FixedTextsAndOutcomes)
{
    EXPECT_EQ(MedicationGuide::weekdays, (QStringList { "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday" }));
    EXPECT_EQ(MedicationGuide::healthAppURL, "x-apple-health://");
    EXPECT_EQ(MedicationGuide::steps.size(), 5);
    EXPECT_EQ(MedicationGuide::steps.first(), "Open the Health app, tap Browse, then tap Medications.");

    // The JSON is compared as a string, so the order of its keys counts: note, saved, state.
    // "saved" is false in all three, even after Health was opened, because the app can't see
    // whether the user finished there.
    struct Case {
        MedicationGuide::Outcome outcome;
        const char* json;
    } cases[] = {
        { MedicationGuide::Outcome::openedHealth,
          R"({"note":"The user saw the medication and opened the Health app to add it. Apple doesn't let apps see whether they finished; health_list_medications shows it once they have and have allowed it.","saved":false,"state":"opened_health"})" },
        { MedicationGuide::Outcome::closed,
          R"({"note":"The user saw the medication and closed the screen without opening Health. They can still add it in Health: Browse, Medications, Add a Medication.","saved":false,"state":"closed"})" },
        { MedicationGuide::Outcome::shown,
          R"({"note":"The screen is still showing on the iPhone. The user adds the medication in Health; health_list_medications shows it once they have and have allowed it.","saved":false,"state":"shown"})" },
    };
    // ASSERT stops the test on a mismatch. With EXPECT the loop below would go on and could index
    // past the end of allOutcomes.
    ASSERT_EQ(std::size(cases), MedicationGuide::allOutcomes.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(MedicationGuide::allOutcomes[i], cases[i].outcome);
        EXPECT_EQ(JSCompatibleJSON::stringify(MedicationGuide::json(cases[i].outcome)).toStdString(), cases[i].json);
        EXPECT_EQ(fromWire<MedicationGuide::Outcome>(toWire(cases[i].outcome)), cases[i].outcome);
    }
    // Wire names match exactly: the case matters, and the enumerator's own spelling openedHealth
    // isn't accepted in place of opened_health.
    EXPECT_EQ(fromWire<MedicationGuide::Outcome>(u"Shown"), std::nullopt);
    EXPECT_EQ(fromWire<MedicationGuide::Outcome>(u"openedHealth"), std::nullopt);
}

} // namespace
} // namespace tandrel
