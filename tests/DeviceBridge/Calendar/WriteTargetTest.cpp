/*
 * Covers how a place to write to is picked from the options on a device, and the wording of each
 * refusal. The choice tests run through one helper that turns either outcome, an id or a refusal,
 * into a single string, so both fit the same case tables. The rest checks the listing of places,
 * the search for an iCloud account, colour parsing and the raw values of the kinds, using a small
 * set of shared options.
 */
#include "DeviceBridge/Calendar/WriteTarget.h"

#include "support/Refusal.h"

#include <gtest/gtest.h>

using namespace tandrel;
using WriteTarget::Kind;
using WriteTarget::Option;

namespace {

const Option home { "cal-home", "Home", Kind::local };
const Option work { "cal-work", "Work", Kind::synced };
const Option family { "cal-family", "Family", Kind::synced };
const Option holidays { "cal-holidays", "Holidays", Kind::readOnly };
const QString calendar = QStringLiteral("calendar");

std::string chosen(const std::optional<QString>& name, const QList<Option>& options, const std::optional<QString>& defaultId)
{
    // The outcome stays empty when choose throws, because the assignment never happens, and the
    // refusal text is returned instead. This works only while no option in the tables has an empty
    // id.
    std::string outcome;
    const std::string refused = refusal([&] { outcome = WriteTarget::choose(name, options, defaultId, calendar).id.toStdString(); });
    return outcome.empty() ? refused : outcome;
}

TEST(WriteTarget, ChoosesANamedPlace)
{
    // The id of this option equals the title of another one, so the name "Family" matches both and
    // shows that ids are tried before titles.
    const Option workById { "Family", "Work", Kind::synced };
    // The title differs from "Work" only in letter case, so it matches first and is refused,
    // although a writable option with the exact title comes later in the list.
    const Option workReadOnly { "cal-work-ro", "work", Kind::readOnly };
    const struct {
        const char* name;
        QString given;
        QList<Option> options;
        std::string outcome;
    } cases[] = {
        { "by title", "Work", { home, work }, "cal-work" },
        { "by title in another letter case", "wORK", { home, work }, "cal-work" },
        { "by id", "cal-home", { home, work }, "cal-home" },
        { "an id before another option's title", "Family", { family, workById }, "Family" },
        { "a read-only place even when a writable one of that title follows", "Work", { home, workReadOnly, work },
            "not_allowed: The calendar “work” can't be changed (it is read-only or a subscription)." },
        { "no such place, listing only the writable ones", "Gym", { home, holidays, work },
            "not_found: No calendar named “Gym” on this device. Calendars: Home (this device only), Work." },
        { "no place at all", "Gym", {}, "not_found: No calendar named “Gym” on this device. " },
    };
    for (const auto& c : cases)
        EXPECT_EQ(chosen(c.given, c.options, "cal-work"), c.outcome) << c.name;
}

TEST(WriteTarget, ChoosesWithoutANameOnlyWhatSyncs)
{
    // Without a name, a synced default wins; failing that, a single synced place is taken;
    // otherwise the caller must name one. Local and read-only places are never picked this way,
    // even as the default. An unknown default id gives the same message as no default, while a
    // local default is mentioned by its title.
    const char* const nameIt = "invalid_input: Name the calendar to use. Calendars: Home (this device only), Work, Family.";
    const struct {
        const char* name;
        std::optional<QString> given;
        QList<Option> options;
        std::optional<QString> defaultId;
        std::string outcome;
    } cases[] = {
        { "a synced default among other synced places", std::nullopt, { work, family }, "cal-family", "cal-family" },
        { "the only synced place among local ones", std::nullopt, { home, work, { "l2", "Local", Kind::local } }, std::nullopt,
            "cal-work" },
        { "the only synced place over a local default", std::nullopt, { home, work }, "cal-home", "cal-work" },
        { "an empty name is no name", QString(), { home, work }, std::nullopt, "cal-work" },
        { "a read-only default is passed over", std::nullopt, { holidays, work }, "cal-holidays", "cal-work" },
        { "a local default and two synced places", std::nullopt, { home, work, family }, "cal-home",
            "invalid_input: This device's default calendar is “Home”, which is kept only on this device. Name the calendar to "
            "use. Calendars: Home (this device only), Work, Family." },
        { "two synced places and no default", std::nullopt, { home, work, family }, std::nullopt, nameIt },
        { "two synced places and an unknown default", std::nullopt, { home, work, family }, "gone", nameIt },
        { "only local places", std::nullopt, { home, { "l2", "Attic", Kind::local }, holidays }, std::nullopt,
            "invalid_input: There is no synced calendar on this device to write to. Calendars: Home (this device only), Attic "
            "(this device only)." },
        { "nothing at all", std::nullopt, {}, std::nullopt, "invalid_input: There is no synced calendar on this device to write to. " },
    };
    for (const auto& c : cases)
        EXPECT_EQ(chosen(c.given, c.options, c.defaultId), c.outcome) << c.name;
}

TEST(WriteTarget, ListsPlacesUnderItsNoun)
{
    EXPECT_EQ(WriteTarget::describeOptions({ home, work }, calendar), QStringLiteral("Calendars: Home (this device only), Work."));
    EXPECT_EQ(WriteTarget::describeOptions({ work }, QStringLiteral("contacts account")),
        QStringLiteral("Contacts accounts: Work."));
    // No options give an empty string rather than a bare noun, which is why the refusals for an
    // empty list end right after their sentence and its space.
    EXPECT_EQ(WriteTarget::describeOptions({}, calendar), QString());
}

TEST(WriteTarget, FindsTheICloudAccountOnlyAmongSyncedOnes)
{
    // The title is matched without regard to letter case, and the local account that comes first
    // is skipped despite its exact title.
    const Option lowerCase { "s1", "icloud", Kind::synced };
    EXPECT_EQ(WriteTarget::iCloud({ { "s0", "iCloud", Kind::local }, lowerCase }), lowerCase);
    // Unlike the refusals of choose, which leave read-only places out of their list, this one
    // names them too.
    EXPECT_EQ(refusal([&] { WriteTarget::iCloud({ { "s0", "iCloud", Kind::local }, { "s2", "iCloud", Kind::readOnly }, work }); }),
        "not_found: There is no iCloud calendar account on this device, so no calendar was made. Calendar accounts: iCloud (this "
        "device only), iCloud, Work.");
    EXPECT_EQ(refusal([&] { WriteTarget::iCloud({}); }),
        "not_found: There is no iCloud calendar account on this device, so no calendar was made. ");
}

TEST(WriteTarget, ReadsAColourOfSixHexadecimalDigits)
{
    using RGB = WriteTarget::RGB;
    // Each pair of digits is one channel divided by 255, so 1A gives 26 / 255. The test compares
    // doubles exactly, so the expected values are built by the same division.
    const RGB blue { 0x1A / 255.0, 0x8C / 255.0, 0xC7 / 255.0 };
    const struct {
        const char* text;
        std::optional<RGB> colour;
    } cases[] = {
        { "#1A8CC7", blue }, { "1a8cc7", blue }, { "#000000", RGB { 0, 0, 0 } }, { "ffffff", RGB { 1, 1, 1 } },
        { "+1A8CC", RGB { 0x01 / 255.0, 0xA8 / 255.0, 0xCC / 255.0 } }, { "#+1A8CC", RGB { 0x01 / 255.0, 0xA8 / 255.0, 0xCC / 255.0 } },
        { "#FFF", std::nullopt }, { "#1A8CC7FF", std::nullopt }, { "##1A8CC7", std::nullopt }, { "#1A8CG7", std::nullopt },
        { "-1A8CC", std::nullopt }, { "++1A8C", std::nullopt }, { " 1A8CC", std::nullopt }, { "", std::nullopt },
        { "0x1A8C", std::nullopt },
    };
    // After one optional leading # exactly six characters must remain. A plus sign may take the
    // place of the first of them, so "+1A8CC" splits into +1, A8 and CC and reads as 01, A8, CC; a
    // minus sign, a space or a second plus is refused.
    for (const auto& c : cases)
        EXPECT_EQ(WriteTarget::rgb(QString::fromUtf8(c.text)), c.colour) << c.text;
}

TEST(WriteTarget, KindsGoToAndFromTheirRawValues)
{
    for (const Kind kind : { Kind::synced, Kind::local, Kind::readOnly })
        EXPECT_EQ(fromWire<Kind>(toWire(kind)), kind);
    EXPECT_EQ(toWire(Kind::readOnly), QStringLiteral("readOnly"));
    // Raw values are matched with their exact letter case, and an unknown one gives no kind rather
    // than an error.
    EXPECT_EQ(fromWire<Kind>(u"readonly"), std::nullopt);
}

} // namespace
