/*
 * Checks the title shown before a guarded job, either using a saved password or unlocking or
 * opening a door, and that other jobs get no preview. Each row's job goes to GuardedPreview::from
 * with a fixed line and an optional accessory name. That line has to come back unchanged as the
 * item.
 */
#include "DeviceBridge/Wording/GuardedPreview.h"

#include "DeviceBridge/Model/Job.h"
#include "support/FakeExecutor.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

Job jobOf(const char* kind, JSONObject args)
{
    return makeJob(QStringLiteral("j"), JobKind(kind), std::move(args));
}

TEST(GuardedPreview, TitlesPasswordUseAndUnlocking)
{
    // A home.set job counts when a lock or door characteristic is set to the number zero. Both 0
    // and 0.0 match, while 1 and the text "0" give no preview. A named accessory reads "the Front
    // Door", an unnamed one "a door".
    const struct {
        const char* name;
        Job job;
        std::optional<QString> accessory;
        std::optional<QString> title;
    } cases[] = {
        { "password", jobOf("keychain.use", {}), std::nullopt, QStringLiteral("Let your AI agent use a saved password") },
        { "autofill", jobOf("mac.safari.autofill", {}), std::nullopt, QStringLiteral("Let your AI agent use a saved password") },
        { "unlock named", jobOf("home.set", { { "characteristic", "lockTargetState" }, { "value", 0 } }), QStringLiteral("Front Door"),
            QStringLiteral("Let your AI agent unlock the Front Door") },
        { "lock mechanism", jobOf("home.set", { { "characteristic", "targetLockMechanismState" }, { "value", 0 } }), std::nullopt,
            QStringLiteral("Let your AI agent unlock a door") },
        { "open unnamed", jobOf("home.set", { { "characteristic", "targetDoorState" }, { "value", 0.0 } }), std::nullopt,
            QStringLiteral("Let your AI agent open a door") },
        { "locking", jobOf("home.set", { { "characteristic", "lockTargetState" }, { "value", 1 } }), std::nullopt, std::nullopt },
        { "value as text", jobOf("home.set", { { "characteristic", "lockTargetState" }, { "value", "0" } }), std::nullopt, std::nullopt },
        { "other characteristic", jobOf("home.set", { { "characteristic", "powerState" }, { "value", 0 } }), std::nullopt, std::nullopt },
        { "no characteristic", jobOf("home.set", { { "value", 0 } }), std::nullopt, std::nullopt },
        { "other kind", jobOf("keychain.list", {}), std::nullopt, std::nullopt },
    };
    for (const auto& row : cases) {
        const auto preview = GuardedPreview::from(row.job, QStringLiteral("the line"), row.accessory);
        // No preview becomes an empty optional, so one comparison catches a wrong title as well as
        // a preview that should not exist.
        EXPECT_EQ(preview ? std::optional(preview->title) : std::nullopt, row.title) << row.name;
        if (preview) {
            EXPECT_EQ(preview->item, QStringLiteral("the line")) << row.name;
        }
    }
}

} // namespace
