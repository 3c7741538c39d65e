/*
 * Pins the plain value models behind the design: risks, sources, biometry kinds, ability scopes
 * and the app-connect sentences. Most tests hold a table of literal expected values and walk it by
 * index beside the list the model returns, so a changed word, symbol or position fails a check.
 * The expected values are written out here and not computed from the model, so an intended change
 * to a model needs the same edit in its table. Lookups from raw values are also tried with input
 * that lies just outside the accepted set. No test here needs a QML engine or a window.
 */
#include "TandrelDesign/Models/TandrelAbility.h"
#include "TandrelDesign/Models/TandrelAppConnect.h"
#include "TandrelDesign/Models/TandrelBiometry.h"
#include "TandrelDesign/Models/TandrelRisk.h"
#include "TandrelDesign/Models/TandrelSource.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace TandrelRiskInfo;
using TandrelRiskInfo::allCases;

// Rows stand in the order of allCases, because the loop compares entry i of one with entry i of
// the other. A new risk needs a row at the same position.
TEST(TandrelRisk, EachRiskHoldsItsTable)
{
    struct Row {
        TandrelRisk risk;
        int raw;
        const char* title;
        const char* symbol;
        TandrelTone tone;
        bool asks;
        bool needsBiometrics;
        bool isBlocked;
        AlwaysAllow alwaysAllow;
        const char* explanation;
    };
    const Row rows[] = {
        {TandrelRisk::read, 0, "Reads only", "eye", TandrelTone::neutral, false, false, false, AlwaysAllow::none,
         "Your AI agent can do this without asking."},
        {TandrelRisk::change, 1, "Makes a change", "slider.horizontal.3", TandrelTone::accent, true, false, false,
         AlwaysAllow::full, "Asks first unless you always allow it."},
        {TandrelRisk::outbound, 2, "Sends or deletes", "paperplane", TandrelTone::warn, true, true, false,
         AlwaysAllow::narrow, "Always asks, and needs Face ID, Touch ID or your passcode."},
        {TandrelRisk::security, 3, "Security", "lock.shield", TandrelTone::warn, true, true, false, AlwaysAllow::none,
         "Asks every time, and needs Face ID, Touch ID or your passcode."},
        {TandrelRisk::never, 4, "Never allowed", "nosign", TandrelTone::danger, false, false, true, AlwaysAllow::none,
         "Tandrel never does this, even if you approve."},
    };
    // A size mismatch has to stop the test here, since the loop runs to allCases.size() and would
    // read past the end of rows if that list were longer.
    ASSERT_EQ(allCases.size(), std::size(rows));
    for (size_t i = 0; i < allCases.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.title);
        EXPECT_EQ(allCases[i], row.risk);
        EXPECT_EQ(rawValue(row.risk), row.raw);
        // Together with the line above this proves the round trip: risk to number and the same
        // number back to the risk.
        EXPECT_EQ(fromRaw(row.raw), row.risk);
        EXPECT_EQ(title(row.risk), row.title);
        EXPECT_EQ(symbol(row.risk), row.symbol);
        EXPECT_EQ(tone(row.risk), row.tone);
        EXPECT_EQ(asks(row.risk), row.asks);
        EXPECT_EQ(needsBiometrics(row.risk), row.needsBiometrics);
        EXPECT_EQ(isBlocked(row.risk), row.isBlocked);
        EXPECT_EQ(alwaysAllow(row.risk), row.alwaysAllow);
        EXPECT_EQ(explanation(row.risk), QString::fromUtf8(row.explanation));
    }
    // These are the two neighbours of the valid range 0 to 4. Both give an empty result and are
    // not clamped to the nearest risk.
    EXPECT_FALSE(fromRaw(5));
    EXPECT_FALSE(fromRaw(-1));
    // The enum is compared directly, so the declared order of the risks carries meaning: reading
    // ranks below what is never allowed.
    EXPECT_LT(TandrelRisk::read, TandrelRisk::never);
}

TEST(TandrelSource, TheBuiltInListInItsOrder)
{
    using Reach = TandrelSource::Reach;
    // List equality compares element by element, so the order, the count and all four fields of a
    // source are pinned at once.
    const QList<TandrelSource> expected{
        {"mail", "Mail", "envelope", Reach::cloud},
        {"calendar", "Calendar", "calendar", Reach::cloud},
        {"contacts", "Contacts", "person.crop.circle", Reach::cloud},
        {"reminders", "Reminders", "checklist", Reach::cloud},
        {"notes", "Notes", "note.text", Reach::cloud},
        {"drive", "iCloud Drive", "folder", Reach::cloud},
        {"photos", "Photos", "photo.on.rectangle", Reach::cloud},
        {"home", "Home", "house", Reach::device},
        {"shortcuts", "Shortcuts", "bolt", Reach::device},
        {"messages", "Messages", "message", Reach::device},
        {"safari", "Safari", "safari", Reach::device},
        {"mac", "Mac", "laptopcomputer", Reach::device},
    };
    EXPECT_EQ(TandrelSource::all(), expected);
    EXPECT_EQ(TandrelSource::reachFromRaw("device"), Reach::device);
    EXPECT_EQ(TandrelSource::toRaw(Reach::cloud), "cloud");
    // Raw names match by exact case: "cloud" is the raw form, and "Cloud" gives no reach.
    EXPECT_FALSE(TandrelSource::reachFromRaw("Cloud"));
}

// The using-declaration for allCases inside the body is required. The namespace above already
// declares the risk list under that name, and a using-directive alone would not hide it, so the
// loop would walk risks. The functions need no such help, as they overload on their argument
// types.
TEST(TandrelBiometry, EachCaseHoldsItsTable)
{
    using namespace TandrelBiometryInfo;
    using TandrelBiometryInfo::allCases;
    struct Row {
        TandrelBiometry biometry;
        const char* raw;
        const char* name;
        const char* symbol;
        const char* approveTitle;
    };
    const Row rows[] = {
        {TandrelBiometry::faceID, "faceID", "Face ID", "faceid", "Approve with Face ID"},
        {TandrelBiometry::touchID, "touchID", "Touch ID", "touchid", "Approve with Touch ID"},
        {TandrelBiometry::opticID, "opticID", "Optic ID", "opticid", "Approve with Optic ID"},
        {TandrelBiometry::passcode, "passcode", "Passcode", "lock", "Approve with passcode"},
    };
    ASSERT_EQ(allCases.size(), std::size(rows));
    for (size_t i = 0; i < allCases.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(allCases[i], row.biometry);
        EXPECT_EQ(rawValue(row.biometry), row.raw);
        EXPECT_EQ(fromRaw(row.raw), row.biometry);
        EXPECT_EQ(name(row.biometry), row.name);
        EXPECT_EQ(symbol(row.biometry), row.symbol);
        EXPECT_EQ(approveTitle(row.biometry), row.approveTitle);
    }
    // The raw form is "faceID". A capital first letter is enough to find nothing.
    EXPECT_FALSE(fromRaw("FaceID"));
}

// Symbol and text are found separately. "shortcuts.x" has no sentence of its own and is shown as
// it came, yet still gets the bolt of its "shortcuts" part. ".home." finds the house despite its
// dots, while "..." and the empty scope have no part to match and end at the checkmark.
TEST(TandrelAbility, ListDescribesEachScopeAndFindsItsSymbol)
{
    struct Row {
        const char* scope;
        const char* symbol;
        const char* text;
    };
    const Row rows[] = {
        {"mail.manage", "envelope", "Move, flag and delete mail"},
        {"calendar.read", "calendar", "Read your calendars"},
        {"drive.write", "folder", "Upload, rename and delete iCloud Drive files"},
        {"reminders", "checklist", "Read and change reminders"},
        {"icloud", "icloud", "Calendar, Contacts, Mail and everything else Tandrel offers"},
        {"devices", "ipad.and.iphone", "Use your paired Apple devices, like Home and Shortcuts"},
        {"wallet.write", "wallet.pass", "Add passes to Apple Wallet, each one asks you"},
        {"findmy", "location", "See your devices’ locations and play a sound"},
        {"account", "person.crop.circle", "See your iCloud storage, devices and Family Sharing"},
        {"hidemyemail", "envelope", "Manage your Hide My Email addresses"},
        {"media", "music.note", "Play and control music and the TV app"},
        {"keychain", "key", "Use passwords on your Mac, each use asks you"},
        {"airdrop", "dot.radiowaves.left.and.right", "AirDrop from your Mac"},
        {"messages.send", "message", "Send messages from your Mac"},
        // Keys outside the table keep their own text.
        {"shortcuts.x", "bolt", "shortcuts.x"},
        {".home.", "house", ".home."},
        {"telepathy", "checkmark", "telepathy"},
        {"...", "checkmark", "..."},
        {"", "checkmark", ""},
    };
    // Scopes are built from the same rows, so ability i can be checked against row i.
    QStringList scopes;
    for (const Row& row : rows)
        scopes.append(QString::fromUtf8(row.scope));
    const QList<TandrelAbility> abilities = TandrelAbility::list(scopes);
    // One ability per scope, unknown and empty ones included. The loop below also relies on this
    // count when it indexes rows.
    ASSERT_EQ(abilities.size(), scopes.size());
    for (qsizetype i = 0; i < abilities.size(); ++i) {
        SCOPED_TRACE(rows[i].scope);
        EXPECT_EQ(abilities[i], (TandrelAbility{rows[i].symbol, QString::fromUtf8(rows[i].text)}));
    }
    // A repeated scope is kept, not merged, and its two entries share an id. Code that keys on the
    // id must expect duplicates.
    const QList<TandrelAbility> same = TandrelAbility::list({"mail.read", "mail.read"});
    EXPECT_EQ(same[0].id(), same[1].id());
}

TEST(TandrelAppConnect, SentencesAndTheMatchText)
{
    // The text is the number modulo 100, wrapped into 0 to 99 and padded to two digits. For -3 the
    // remainder is -3, and adding 100 gives 97. For -100 the remainder is 0 and must stay "00",
    // not become 100. INT_MIN ends in 48, so -48 + 100 = 52, a result that negating the number
    // first could not reach without overflow.
    const std::pair<int, const char*> matches[] = {{7, "07"},   {123, "23"}, {-3, "97"}, {0, "00"},
                                                   {100, "00"}, {-100, "00"}, {99, "99"}, {INT_MIN, "52"}};
    for (const auto& [number, text] : matches)
        EXPECT_EQ(TandrelAppConnect::matchText(number), text) << number;
    // A name may contain text that looks like a placeholder, and it must come out unchanged.
    EXPECT_EQ(TandrelAppConnect::allowTitle("Helper %1"), "Allow Helper %1 to use your iCloud?");
    EXPECT_EQ(TandrelAppConnect::connectedText("Agent", false, "Studio"), "Connected. Agent can now use your iCloud.");
    // The "%2" in the name sits where a second substitution would look. Filling in the name first
    // and "Studio" in a later pass would put "Studio" inside the name too.
    EXPECT_EQ(TandrelAppConnect::connectedText("Agent %2", true, "Studio"),
              "Connected. Agent %2 can now use your iCloud through Studio.");
    EXPECT_EQ(TandrelAppConnect::codeWarning(),
              QString::fromUtf8("Only approve a code you started yourself. Check that the number on your computer is "
                                "the same. If it isn’t, decline."));
}

} // namespace

