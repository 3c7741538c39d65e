/*
 * Pins which health jobs ask the user first, how the job kinds are grouped, and what the type
 * tables hold. The first two tests check Health's answers for both settings of its read choice and
 * the members of its kind sets. The catalog tests compare the sizes, order and membership of the
 * HealthCatalog tables, then the titles made from type names. Expected values are written out by
 * hand, so a new kind or type fails here until its row or count is added.
 */
#include "DeviceBridge/Health/Health.h"

#include "DeviceBridge/Health/HealthCatalog.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

// Keeps the order of the kinds, so a comparison of the result checks order as well as membership.
QStringList texts(const std::vector<JobKind>& kinds)
{
    QStringList names;
    for (const JobKind& kind : kinds)
        names.append(kind.rawValue);
    return names;
}

TEST(HealthTest, AsksByKindAndReadChoice)
{
    // The two flags are the expected answers of asks() with its second argument false, then true.
    // Allowing reads silences ordinary reads such as health.summary, but clinical reads
    // (health.records, health.documents) and writes still ask.
    struct Case {
        const char* kind;
        bool asksWhileReadsAsk;
        bool asksWhileReadsAllowed;
    } cases[] = {
        { "health.types", false, false },
        { "health.summary", true, false },
        { "health.samples", true, false },
        { "health.workouts", true, false },
        { "health.records", true, true },
        { "health.profile", true, false },
        { "health.medications", true, false },
        { "health.documents", true, true },
        { "health.create", true, true },
        { "health.import", true, true },
        { "health.workout_create", true, true },
        { "health.document_import", true, true },
        { "health.medication_guide", false, false },
        { "calendar.list", true, false },
    };
    QStringList covered;
    for (const Case& c : cases) {
        EXPECT_EQ(Health::asks(JobKind(c.kind), false), c.asksWhileReadsAsk) << c.kind;
        EXPECT_EQ(Health::asks(JobKind(c.kind), true), c.asksWhileReadsAllowed) << c.kind << ", reads always allowed";
        covered.append(c.kind);
    }
    // Runs from allKinds() to the table, so a kind without a row fails, while an extra row such as
    // calendar.list does no harm.
    for (const QString& kind : texts(Health::allKinds()))
        EXPECT_TRUE(covered.contains(kind)) << kind.toStdString() << " has no row";
}

TEST(HealthTest, KindSetsAndTheirOrder)
{
    EXPECT_EQ(texts(Health::allKinds()),
              (QStringList { "health.types", "health.summary", "health.samples", "health.workouts", "health.records",
                             "health.profile", "health.medications", "health.documents", "health.create",
                             "health.document_import", "health.import", "health.workout_create",
                             "health.medication_guide" }));
    // 8 reads, 4 writes and 1 guide add up to the 13 kinds listed above. The QSet comparisons
    // below ignore order.
    EXPECT_EQ(Health::readKinds().size(), 8u);
    EXPECT_EQ(Health::writeKinds().size(), 4);
    EXPECT_EQ(texts(Health::guideKinds()), QStringList { "health.medication_guide" });
    EXPECT_EQ(Health::clinicalReadKinds(), (QSet<JobKind> { JobKind("health.records"), JobKind("health.documents") }));
    EXPECT_EQ(Health::unaskedKinds(), (QSet<JobKind> { JobKind("health.types"), JobKind("health.medication_guide") }));
}

TEST(HealthCatalogTest, TablesKeepTheirSizesAndTheReadOnlyTypesAreRealTypes)
{
    // The first three counts belong together: 153 types less 53 read-only ones leave 100 writable
    // ones. A new type changes the first count and one of the other two.
    EXPECT_EQ(HealthCatalog::typeIDs().size(), 153);
    EXPECT_EQ(HealthCatalog::readOnlyIDs().size(), 53);
    EXPECT_EQ(HealthCatalog::writableIDs().size(), 100);
    EXPECT_EQ(HealthCatalog::recordTypes().size(), 9);
    EXPECT_EQ(HealthCatalog::workoutActivities().size(), 22);
    EXPECT_EQ(HealthCatalog::cycleTypeIDs().size(), 15);

    // A misspelt read-only name would leave its type writable without a word.
    for (const QString& id : HealthCatalog::readOnlyIDs()) {
        EXPECT_TRUE(HealthCatalog::typeIDs().contains(id)) << id.toStdString();
        EXPECT_FALSE(HealthCatalog::writableIDs().contains(id)) << id.toStdString();
    }
    for (const QString& id : HealthCatalog::cycleTypeIDs())
        EXPECT_TRUE(HealthCatalog::typeIDs().contains(id)) << id.toStdString();
    // A set drops repeats, so it is smaller than its list as soon as one name appears twice.
    for (const QStringList* table : { &HealthCatalog::typeIDs(), &HealthCatalog::recordTypes(), &HealthCatalog::workoutActivities() })
        EXPECT_EQ(QSet<QString>(table->begin(), table->end()).size(), table->size()) << "a name twice";

    EXPECT_EQ(HealthCatalog::typeIDs().first(), "steps");
    EXPECT_EQ(HealthCatalog::typeIDs().last(), "toothbrushing");
    EXPECT_EQ(HealthCatalog::writableIDs().mid(0, 4), (QStringList { "steps", "distance_walking_running", "distance_cycling", "distance_swimming" }));
    EXPECT_EQ(HealthCatalog::writableIDs().last(), "toothbrushing");
    EXPECT_TRUE(HealthCatalog::writableIDs().contains("body_mass"));
}

TEST(HealthCatalogTest, Titles)
{
    // Some types have a title of their own, such as "weight" for body_mass. Others show their name
    // with blanks for underscores, and an unknown name like "?" comes back unchanged.
    struct Case {
        const char* id;
        const char* title;
    } cases[] = {
        { "body_mass", "weight" },
        { "blood_pressure", "blood pressure" },
        { "blood_pressure_systolic", "blood pressure systolic" },
        { "intermenstrual_bleeding", "spotting" },
        { "vo2_max", "cardio fitness" },
        { "resting_heart_rate", "resting heart rate" },
        { "steps", "steps" },
        { "?", "?" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HealthCatalog::title(c.id), c.title) << c.id;
}

} // namespace
} // namespace tandrel
