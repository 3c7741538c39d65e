#include "DeviceBridge/Model/ActionDigest.h"

#include "DeviceBridge/Model/Job.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(ActionDigest, HashesTheCanonicalTextOfIdKindAndArguments)
{
    EXPECT_EQ(ActionDigest::canonicalString("j1", JobKind::shortcutRun, {}), QStringLiteral(R"(["j1","shortcut.run",{}])"));
    EXPECT_EQ(ActionDigest::compute("j1", JobKind::shortcutRun, {}),
              QStringLiteral("40ef6990a6059faf532403d50b4baaf4a2d86bfad8808f047e483805a3c042c6"));

    JSONObject forward;
    forward.emplace("b", 1);
    forward.emplace("a", JSONValue::object({ { "z", true }, { "10", "x" }, { "2", nullptr } }));
    JSONObject backward;
    backward.emplace("a", JSONValue::object({ { "2", nullptr }, { "10", "x" }, { "z", true } }));
    backward.emplace("b", 1);
    EXPECT_EQ(ActionDigest::canonicalString("j", JobKind("k"), forward), QStringLiteral(R"(["j","k",{"a":{"2":null,"10":"x","z":true},"b":1}])"));
    EXPECT_EQ(ActionDigest::compute("j", JobKind("k"), forward), ActionDigest::compute("j", JobKind("k"), backward));

    Job job;
    job.id = "j1";
    job.kind = JobKind::shortcutRun;
    job.args = forward;
    EXPECT_EQ(ActionDigest::compute(job), ActionDigest::compute("j1", JobKind::shortcutRun, backward));
    EXPECT_NE(ActionDigest::compute(job), ActionDigest::compute("j2", JobKind::shortcutRun, backward));
}
