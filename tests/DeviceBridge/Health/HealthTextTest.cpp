/*
 * Checks the sentence a user reads for a health job before deciding on it. A table gives each row
 * a job kind and JSON arguments, makeJob builds the job, and HealthText::describe turns it into
 * text that must match to the letter. A pinned context supplies the current time, locale and time
 * zone, so results don't depend on the machine or the day. Two further tests cover kinds that
 * HealthText doesn't know and a context with another language and zone.
 */
#include "DeviceBridge/Health/HealthText.h"

#include "DeviceBridge/Wording/ActionText.h"
#include "support/FakeExecutor.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

// Dates in US English and UTC, on the morning of Friday, January 10, 2025.
const HealthText::Context pinned {
    QDateTime(QDate(2025, 1, 10), QTime(9, 0), QTimeZone::utc()),
    LocaleDates(QLocale("en_US"), QTimeZone::utc()),
};

// Builds the argument object of a job. The dereference is sound because JSONValue::object() was
// just used to make the value, so objectValue() has an object to give.
JSONObject object(std::initializer_list<std::pair<QString, JSONValue>> pairs)
{
    return *JSONValue::object(pairs).objectValue();
}

// Makes the "types" list of a summary. It takes JSONValue rather than QString so that a row can
// slip in a wrong element, such as the 3 in the week summary, which the text leaves out. Up to
// five types are named in full. With six, five are named and "and 1 more" follows; with seven it
// is "and 2 more".
JSONValue types(std::initializer_list<JSONValue> names)
{
    return JSONValue::array(names);
}

// Dates in these rows follow a few rules. For a read, a start without a readable end runs to the
// pinned today, so 2025-01-03 gives "Jan 3, 2025 to Jan 10, 2025". An end alone, or a start and
// end on the same day, shows one date, and an unreadable start counts as none. A saved document
// with only a start shows that day and doesn't run to today. A created entry shows its start when
// it carries a time of day; the bare date 2025-01-05 is left out.
TEST(HealthTextTest, EveryKindByItsTable)
{
    // Three letters mark where the cut falls: the first 60 characters are all of the a's and b's.
    // A "c" in the text would mean the cut came too late, a missing "b" that it came too early. An
    // empty requester falls back to "your AI agent", while one made of blanks is printed as it is.
    const QString hundred = QString(40, u'a') + QString(20, u'b') + QString(40, u'c');
    // Round brackets matter here: they ask for 120 copies of one point. Braces could be read as a
    // list of two elements, and the text would no longer say "120 points".
    JSONArray route(120, JSONValue::object({ { "lat", 1 }, { "lon", 2 } }));
    // Numbers are rounded for display: 72.456 kg becomes 72.46, 45.5 minutes become 46, and -2.5
    // kcal becomes -3, half away from zero. The 1e30 row guards against squeezing a large double
    // into a 64-bit integer, which would be undefined. An unreadable value shows as "?", but an
    // unreadable distance or an empty route is left out. Times hold a narrow no-break space
    // (U+202F) before AM or PM, which looks like a plain blank in a failure message.
    struct Case {
        const char* name;
        JobKind kind;
        JSONObject args;
        QString text;
    } cases[] = {
        { "types", JobKind::healthTypes, {}, "List the kinds of Apple Health data" },
        { "summary over a week", JobKind::healthSummary,
          object({ { "types", types({ "steps", "body_mass", 3 }) }, { "start", "2025-01-01" }, { "end", "2025-01-07T23:00:00Z" } }),
          "Send totals and averages of steps and weight, Jan 1, 2025 to Jan 7, 2025, to your AI agent" },
        { "summary of nothing named", JobKind::healthSummary, {}, "Send totals and averages of Apple Health data to your AI agent" },
        { "summary of six types", JobKind::healthSummary,
          object({ { "types", types({ "steps", "heart_rate", "body_mass", "sleep", "vo2_max", "dietary_water" }) } }),
          "Send totals and averages of steps, heart rate, weight, sleep, cardio fitness and 1 more to your AI agent" },
        { "summary of five types", JobKind::healthSummary,
          object({ { "types", types({ "steps", "heart_rate", "body_mass", "sleep", "vo2_max" }) } }),
          "Send totals and averages of steps, heart rate, weight, sleep and cardio fitness to your AI agent" },
        { "summary of seven types", JobKind::healthSummary,
          object({ { "types", types({ "steps", "heart_rate", "body_mass", "sleep", "vo2_max", "dietary_water", "height" }) } }),
          "Send totals and averages of steps, heart rate, weight, sleep, cardio fitness and 2 more to your AI agent" },
        { "a start and no end runs to today", JobKind::healthSamples, object({ { "type", "heart_rate" }, { "start", "2025-01-03" } }),
          "Send heart rate, Jan 3, 2025 to Jan 10, 2025, to your AI agent" },
        { "an unreadable end counts as none", JobKind::healthSamples, object({ { "start", "2025-01-03" }, { "end", "soon" } }),
          "Send entries, Jan 3, 2025 to Jan 10, 2025, to your AI agent" },
        { "one day", JobKind::healthSamples, object({ { "start", "2025-01-03T08:00:00Z" }, { "end", "2025-01-03T20:00:00.250Z" } }),
          "Send entries, Jan 3, 2025, to your AI agent" },
        { "an end alone", JobKind::healthSamples, object({ { "type", 7 }, { "end", "2025-01-07" } }),
          "Send entries, Jan 7, 2025, to your AI agent" },
        { "neither date", JobKind::healthWorkouts, object({ { "start", "yesterday" } }), "Send workouts to your AI agent" },
        { "records of a type", JobKind::healthRecords, object({ { "type", "lab_result" } }),
          "Send Health Records from your providers (lab result) to your AI agent" },
        { "the profile has no dates", JobKind::healthProfile, object({ { "start", "2025-01-01" } }),
          "Send your Health profile (date of birth, sex, blood type and the like) to your AI agent" },
        { "a named requester", JobKind::healthMedications, object({ { "requested_by", "Claude" } }),
          "Send your medications and logged doses to Claude" },
        { "a long requester shows its first 60", JobKind::healthDocuments, object({ { "requested_by", hundred } }),
          "Send clinical documents saved in Apple Health to " + hundred.left(60) },
        { "a requester of blanks is kept", JobKind::healthDocuments, object({ { "requested_by", "   " } }),
          "Send clinical documents saved in Apple Health to    " },
        { "an empty requester", JobKind::healthDocuments, object({ { "requested_by", "" } }),
          "Send clinical documents saved in Apple Health to your AI agent" },
        { "blood pressure without its lower number", JobKind::healthCreate,
          object({ { "type", "blood_pressure" }, { "systolic", 120 } }), "Add to Apple Health: blood pressure 120/? mmHg" },
        { "a value with its unit and time", JobKind::healthCreate,
          object({ { "type", "body_mass" }, { "value", 72.456 }, { "unit", "kg" }, { "start", "2025-01-05T18:45:00Z" } }),
          "Add to Apple Health: weight 72.46 kg, Jan 5, 2025, 6:45\u202FPM" },
        { "a value that is not a number", JobKind::healthCreate, object({ { "type", "steps" }, { "value", "many" } }),
          "Add to Apple Health: steps ?" },
        { "a category, and a start without a time", JobKind::healthCreate,
          object({ { "type", "headache" }, { "category", "not_present" }, { "start", "2025-01-05" } }),
          "Add to Apple Health: headache (not present)" },
        { "no type", JobKind::healthCreate, {}, "Add to Apple Health: ?" },
        { "a workout in five parts", JobKind::healthWorkoutCreate,
          object({ { "activity", "functional_strength_training" }, { "minutes", 45.5 }, { "distance_km", 5.126 }, { "energy_kcal", 300.4 }, { "route", route } }),
          "Add to Apple Health: a functional strength training workout, 46 minutes, 5.13 km, 300 kcal, with its route (120 points)" },
        { "a bare workout, numbers beyond 64 bits", JobKind::healthWorkoutCreate,
          object({ { "minutes", 1e30 }, { "energy_kcal", -2.5 }, { "distance_km", "far" }, { "route", JSONArray {} }, { "start", "2025-01-05T06:00:00Z" } }),
          "Add to Apple Health: a workout, 1e+30 minutes, -3 kcal, Jan 5, 2025, 6:00\u202FAM" },
        { "an import of nothing", JobKind::healthImport, {}, "Import 0 items into Apple Health: . Importing the same items again replaces them." },
        { "an import with a source", JobKind::healthImport,
          object({ { "source", QString(150, u's') }, { "entries", JSONValue::array({ JSONValue::object({ { "type", "steps" } }) }) } }),
          "Import 1 item into Apple Health from “" + QString(100, u's') + "”: 1 steps. Importing the same items again replaces them." },
        { "seven types, each once", JobKind::healthImport,
          object({ { "entries", JSONValue::array({ JSONValue::object({ { "type", "steps" } }), JSONValue::object({ { "type", "height" } }),
                                                   JSONValue::object({ { "type", "body_mass" } }), JSONValue::object({ { "type", "sleep" } }),
                                                   JSONValue::object({ { "type", "heart_rate" } }), JSONValue::object({ { "type", "vo2_max" } }),
                                                   JSONValue::object({ { "type", "dietary_water" } }) }) } }),
          "Import 7 items into Apple Health: 1 weight, 1 water, 1 heart rate, 1 height, 1 sleep, 1 steps, 1 more kinds. "
          "Importing the same items again replaces them." },
        { "counts, workouts and the range of their dates", JobKind::healthImport,
          object({ { "entries", JSONValue::array({ JSONValue::object({ { "type", "steps" }, { "start", "2025-01-02T10:00:00Z" } }),
                                                   JSONValue::object({ { "type", "body_mass" }, { "start", "2025-01-04T09:00:00.500Z" } }),
                                                   JSONValue::object({ { "type", "steps" } }), JSONValue::object({ { "value", 3 } }), "stray" }) },
                   { "workouts", JSONValue::array({ JSONValue::object({ { "activity", "running" }, { "start", "2025-01-03T07:00:00+02:00" } }) }) } }),
          "Import 6 items into Apple Health: 2 steps, 1 weight, 1 workout, Jan 2, 2025 to Jan 4, 2025. "
          "Importing the same items again replaces them." },
        { "entries that are not a list", JobKind::healthImport,
          object({ { "entries", "all of them" }, { "workouts", JSONValue::array({ 1, 2 }) } }),
          "Import 2 items into Apple Health: 2 workouts. Importing the same items again replaces them." },
        { "a document with a start and no end", JobKind::healthDocumentImport, object({ { "source", "Mercy" }, { "start", "2025-01-01" } }),
          "Save a clinical document (C-CDA) from “Mercy” to Apple Health, Jan 1, 2025. Apple checks it before saving." },
        { "a bare document", JobKind::healthDocumentImport, {},
          "Save a clinical document (C-CDA) to Apple Health. Apple checks it before saving." },
        { "a guide with its schedule", JobKind::healthMedicationGuide,
          object({ { "name", "Metformin" }, { "times", JSONValue::array({ "08:00", "20:00" }) }, { "days", JSONValue::array({ "monday", "friday" }) } }),
          "Show Metformin to add in Apple Health (Mondays and Fridays at 8:00 AM and 8:00 PM)" },
        { "a guide without times", JobKind::healthMedicationGuide, object({ { "name", "Metformin" } }), "Show Metformin to add in Apple Health" },
        { "a guide whose arguments fail", JobKind::healthMedicationGuide, object({ { "name", "Metformin" }, { "dose", 2 } }),
          "Show a medication to add in Apple Health" },
    };
    // The import rows count every element but name just those with a known shape. Five entries and
    // one workout make "6 items", though the object without a type and the stray string appear in
    // no group. Larger counts come first, and equal counts follow the type name, not the title:
    // body_mass puts "weight" ahead of "water" from dietary_water. Six groups are shown, so the
    // seventh, vo2_max, becomes "1 more kinds". The date range spans entries and workouts
    // together.
    for (const Case& c : cases) {
        const Job job = makeJob("j1", c.kind, c.args);
        // Both sides become std::string so that a failure prints readable text, and the row's name
        // tells which sentence broke. The guide row with an unknown "dose" also shows that
        // describe() gives a general sentence when its arguments are refused, instead of letting
        // the error out.
        EXPECT_EQ(HealthText::describe(job, pinned).toStdString(), c.text.toStdString()) << c.name;
    }
}

TEST(HealthTextTest, AKindFromElsewhereGetsTheGenericText)
{
    // "health.future" has the health prefix but is no known kind, so the fallback has to go by the
    // whole kind and not by its prefix.
    for (const char* kind : { "x.unknown", "health.future" }) {
        const Job job = makeJob("j1", JobKind(kind), object({ { "name", "Dim the lights" } }));
        EXPECT_EQ(HealthText::describe(job, pinned), ActionText::generic(job)) << kind;
    }
}

TEST(HealthTextTest, DatesFollowTheContext)
{
    // Half past eleven at night in UTC is chosen to cross midnight: Berlin is one hour ahead in
    // January, so the same instant is 00:30 on January 6.
    const Job job = makeJob("j1", JobKind::healthCreate,
                            object({ { "type", "steps" }, { "value", 300 }, { "start", "2025-01-05T23:30:00Z" } }));
    // Keeps the pinned current time and swaps the locale and zone, so any difference in the text
    // comes from those two.
    const HealthText::Context berlin { pinned.now, LocaleDates(QLocale("de_DE"), QTimeZone("Europe/Berlin")) };
    // The sentence itself stays English. Just the date and time take the German form, here day
    // first and on a 24-hour clock.
    EXPECT_EQ(HealthText::describe(job, berlin), "Add to Apple Health: steps 300, 06.01.2025, 00:30");
}

} // namespace
} // namespace tandrel
