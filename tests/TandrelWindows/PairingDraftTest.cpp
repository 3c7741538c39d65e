/*
 * Checks the pairing form from its text cleaning up to its QML. A fake bridge takes the place of
 * the real one: it notes each attempt and then succeeds, throws or returns an outcome. Its latch
 * can hold an attempt half way, so a test can look at the draft while it is working, start a
 * second attempt or destroy the draft. The tasks start running when called, so the draft is
 * already working when connect or signIn hands back its task.
 */
#include "Tandrel/Kit/PairingDraft.h"

#include "DeviceBridge/Model/BridgeError.h"
#include "Tandrel/Bridge/PairingBridge.h"
#include "Tandrel/Kit/PairingFields.h"
#include "support/Await.h"
#include "support/Latch.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <exception>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The bridge as the form sees it: records each attempt, answers what the test says, and holds its
// answer while the test keeps the latch shut.
class FakeBridge : public PairingBridge {
public:
    QString appDisplayName() const override { return QStringLiteral("Tandrel"); }

    // The strings are taken by value, so they live in the coroutine and survive the wait on the
    // latch.
    QCoro::Task<void> pair(QString code, QString name) override
    {
        // Noted before the wait and before the refusal, so held and failing attempts are counted
        // too.
        attempts.push_back(code + QStringLiteral(" as ") + name);
        if (hold)
            co_await latch.wait();
        if (refusal)
            std::rethrow_exception(refusal);
    }

    // A sign-in reports failure through its outcome and not by throwing, so the refusal above
    // plays no part here.
    QCoro::Task<SignInOutcome> signIn(QString name) override
    {
        attempts.push_back(QStringLiteral("sign-in as ") + name);
        if (hold)
            co_await latch.wait();
        co_return outcome;
    }

    std::vector<QString> attempts;
    // Null means the code is accepted.
    std::exception_ptr refusal;
    SignInOutcome outcome = SignInOutcome::connected(true);
    // While this is false an attempt runs through without stopping. It has to be set before the
    // attempt starts.
    bool hold = false;
    Latch latch;
};

// What the person reads for a 404, in place of the service's own words.
const QString codeRefused = "That code didn't work. A code works once and only for 10 minutes. Ask your AI agent for a new one.";

} // namespace

TEST(PairingFields, KeepsOnlyTheFirstEightAsciiLettersAndDigitsInCapitals)
{
    struct Row {
        const char* name;
        QString typed;
        QString kept;
    };
    // The rows fix the order of the steps. In "straße12" the capitals come first and give
    // STRASSE12, nine characters, and the cut then leaves STRASSE1; filtering before the capitals
    // would lose the sharp s. A letter followed by a combining accent has to be joined with it
    // before the filter, or a bare E would be kept.
    const Row rows[] = {
        { "dash dropped", "7kq4-mz2p", "7KQ4MZ2P" },
        { "blanks dropped, cut to eight", "abcd efgh ijkl", "ABCDEFGH" },
        { "sharp s becomes two letters", QStringLiteral("stra\u00dfe12"), "STRASSE1" },
        { "accented letter dropped", QStringLiteral("\u00e91"), "1" },
        { "accent as a combining mark goes with its letter", QStringLiteral("e\u03011x"), "1X" },
        { "line break dropped", "ab\ncd", "ABCD" },
        { "empty stays empty", "", "" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(PairingFields::normalize(row.typed), row.kept) << row.name;
}

TEST(PairingDraft, SendsTheNameAsTypedOrMacForBlanks)
{
    PairingDraft draft;
    // A new draft comes with a name already filled in.
    EXPECT_FALSE(draft.name().trimmed().isEmpty());
    struct Row {
        QString name;
        QString sent;
    };
    // Tab, no-break space and em space count as blank, and a name made of nothing else is sent as
    // Mac. A name with other characters keeps its outer spaces.
    const Row rows[] = {
        { "   ", "Mac" },
        { QStringLiteral("\t\u00a0\u2003"), "Mac" },
        { " Office ", " Office " },
        // A line break is no blank.
        { "\n", "\n" },
    };
    for (const Row& row : rows) {
        draft.setName(row.name);
        EXPECT_EQ(draft.sentName(), row.sent) << qPrintable(row.name);
    }
}

TEST(PairingDraft, MayContinueWhenIdleAndInCodeModeOnlyWithAWholeCode)
{
    PairingDraft draft;
    QSignalSpy continues(&draft, &PairingDraft::canContinueChanged);
    // Outside code mode no code is needed, so a new draft may continue at once.
    EXPECT_TRUE(draft.canContinue());
    draft.setShowsCode(true);
    EXPECT_FALSE(draft.canContinue());
    draft.setCode("7KQ4MZ2");
    EXPECT_FALSE(draft.canContinue());
    draft.setCode("7KQ4MZ2P");
    EXPECT_TRUE(draft.canContinue());
    // Entering code mode turns it off and the eighth character turns it on. The write of seven
    // characters leaves it off, so it must not signal.
    EXPECT_EQ(continues.count(), 2);

    FakeBridge bridge;
    bridge.hold = true;
    QCoro::Task<bool> attempt = draft.connect(bridge);
    // The attempt is waiting on the shut latch, so this is the state in the middle of a pairing.
    EXPECT_TRUE(draft.working());
    EXPECT_FALSE(draft.canContinue());
    // Without code mode an idle draft could continue, so the refusal below comes from the running
    // attempt alone.
    draft.setShowsCode(false);
    EXPECT_FALSE(draft.canContinue());
    bridge.latch.open();
    EXPECT_TRUE(awaitTask(std::move(attempt)));
    // A successful pairing empties the code, but the draft has left code mode and needs none.
    EXPECT_TRUE(draft.canContinue());
}

TEST(PairingDraft, AWriteOfAnEqualValueNotifiesNothing)
{
    PairingDraft draft;
    draft.setName("Studio");
    draft.setCode("ab");
    draft.setError("No.");
    // The spies are made after the first writes, so those changes are not counted.
    QSignalSpy code(&draft, &PairingDraft::codeChanged);
    QSignalSpy name(&draft, &PairingDraft::nameChanged);
    QSignalSpy error(&draft, &PairingDraft::errorChanged);
    QSignalSpy note(&draft, &PairingDraft::noteChanged);
    QSignalSpy mode(&draft, &PairingDraft::showsCodeChanged);
    QSignalSpy sent(&draft, &PairingDraft::sentNameChanged);
    draft.setName("Studio");
    // What the field keeps of "a-b" is the code already kept.
    draft.setCode("a-b");
    draft.setError("No.");
    // An empty note and code mode off are what a new draft starts with, so these writes change
    // nothing either.
    draft.setNote("");
    draft.setShowsCode(false);
    for (QSignalSpy* spy : { &code, &name, &error, &note, &mode, &sent })
        EXPECT_EQ(spy->count(), 0);
    // A real change still signals, exactly once, which shows that the silence above is not a dead
    // signal.
    draft.setCode("abc");
    EXPECT_EQ(code.count(), 1);
    EXPECT_EQ(draft.code(), "ABC");
}

TEST(PairingDraft, AShortCodeOrAnAttemptUnderWayStartsNothing)
{
    FakeBridge bridge;
    PairingDraft draft;
    draft.setShowsCode(true);
    draft.setCode("7KQ4MZ2");
    // An error from before is put in place to show that an attempt which does not start leaves it
    // alone.
    draft.setError("Earlier.");
    EXPECT_FALSE(awaitTask(draft.connect(bridge)));
    EXPECT_TRUE(bridge.attempts.empty());
    EXPECT_EQ(draft.error(), "Earlier.");

    draft.setCode("7KQ4MZ2P");
    bridge.hold = true;
    QCoro::Task<bool> first = draft.connect(bridge);
    // Made after the first attempt has begun, because that start clears the earlier error and
    // would be counted.
    QSignalSpy changes(&draft, &PairingDraft::errorChanged);
    // These calls have to return while the latch is still shut. One that got as far as the bridge
    // would wait there and could not finish.
    EXPECT_FALSE(awaitTask(draft.connect(bridge)));
    EXPECT_FALSE(awaitTask(draft.signIn(bridge)));
    EXPECT_EQ(bridge.attempts.size(), 1u);
    EXPECT_EQ(changes.count(), 0);
    bridge.latch.open();
    EXPECT_TRUE(awaitTask(std::move(first)));
}

TEST(PairingDraft, ACodePairingEmptiesTheCodeOrKeepsItWithTheReason)
{
    struct Row {
        const char* name;
        std::exception_ptr refusal;
        bool paired;
        QString code;
        QString error;
    };
    // Success empties the used code, while a refusal keeps it so the person can correct or resend
    // it. The status picks the text, and the service's message is not shown.
    const Row rows[] = {
        { "paired", nullptr, true, "", "" },
        { "code refused", std::make_exception_ptr(BridgeError::http(404, "No such code.")), false, "7KQ4MZ2P", codeRefused },
        { "too many tries", std::make_exception_ptr(BridgeError::http(429, "Slow down.")), false, "7KQ4MZ2P",
            "Too many tries. Wait a minute, then try again." },
    };
    for (const Row& row : rows) {
        FakeBridge bridge;
        bridge.refusal = row.refusal;
        PairingDraft draft;
        draft.setName(" Office ");
        draft.setCode("7kq4-mz2p");
        draft.setError("The last one.");
        draft.setNote("A note.");
        // Held so that the clearing of the old error and note can be seen before an answer exists.
        bridge.hold = true;
        QCoro::Task<bool> attempt = draft.connect(bridge);
        // The old outcome goes as soon as the attempt starts.
        EXPECT_TRUE(draft.working()) << row.name;
        EXPECT_EQ(draft.error(), "") << row.name;
        EXPECT_EQ(draft.note(), "") << row.name;
        // Working ends only once the outcome is there to read.
        QString codeWhenDone;
        QString errorWhenDone;
        // Connected after the attempt began, so the start's signal is missed and the copies are
        // taken at its end. Storing the outcome after that signal would leave them with old
        // values.
        QObject::connect(&draft, &PairingDraft::workingChanged, [&] {
            codeWhenDone = draft.code();
            errorWhenDone = draft.error();
        });
        bridge.latch.open();
        EXPECT_EQ(awaitTask(std::move(attempt)), row.paired) << row.name;
        // The double space is right: one belongs to the joining " as " and the other to the name,
        // which is sent untrimmed.
        EXPECT_EQ(bridge.attempts, std::vector<QString> { "7KQ4MZ2P as  Office " }) << row.name;
        EXPECT_FALSE(draft.working()) << row.name;
        EXPECT_EQ(codeWhenDone, row.code) << row.name;
        EXPECT_EQ(errorWhenDone, row.error) << row.name;
    }
}

TEST(PairingDraft, ASignInOutcomeShowsAsTheDraftSays)
{
    struct Row {
        const char* name;
        SignInOutcome outcome;
        bool paired;
        QString error;
        QString note;
        bool showsCode;
        bool needsAIApp;
    };
    // A connected outcome counts as paired even when the agent is still to be added, which sets a
    // flag of its own. Cancelling leaves a note and no error, and a missing passkey turns on code
    // mode so that the person has another way in.
    const Row rows[] = {
        { "connected, agent already there", SignInOutcome::connected(true), true, "", "", false, false },
        { "connected, agent still to add", SignInOutcome::connected(false), true, "", "", false, true },
        { "failed", SignInOutcome::failed("The service said no."), false, "The service said no.", "", false, false },
        { "cancelled", SignInOutcome::cancelled(), false, "", "Sign-in was cancelled. Nothing changed.", false, false },
        { "no passkey", SignInOutcome::noPasskey(), false,
            "No Tandrel passkey could be used on this Mac. Ask your AI agent for a code and type it here.", "", true, false },
    };
    for (const Row& row : rows) {
        FakeBridge bridge;
        bridge.outcome = row.outcome;
        PairingDraft draft;
        draft.setName("   ");
        bool storedBeforeDone = false;
        // The slot runs when the sign-in starts as well as when it ends. The start leaves the flag
        // false, because the draft is working then, so the value that counts is the one from the
        // last signal.
        QObject::connect(&draft, &PairingDraft::workingChanged, [&] {
            storedBeforeDone = !draft.working() && draft.error() == row.error && draft.note() == row.note
                && draft.showsCode() == row.showsCode && draft.needsAIApp() == row.needsAIApp;
        });
        EXPECT_EQ(awaitTask(draft.signIn(bridge)), row.paired) << row.name;
        EXPECT_EQ(bridge.attempts, std::vector<QString> { "sign-in as Mac" }) << row.name;
        EXPECT_TRUE(storedBeforeDone) << row.name;
        EXPECT_FALSE(draft.working()) << row.name;
    }
}

TEST(PairingDraft, ADraftGoneWhileTheBridgeHoldsItsAnswerIsNeverTouched)
{
    FakeBridge bridge;
    bridge.hold = true;
    // Both answers are ones that would write to a living draft, an error and code mode here and an
    // error below, so a late write has something to do.
    bridge.outcome = SignInOutcome::noPasskey();
    bridge.refusal = std::make_exception_ptr(BridgeError::http(404, "No such code."));
    auto byCode = std::make_unique<PairingDraft>();
    byCode->setShowsCode(true);
    byCode->setCode("7KQ4MZ2P");
    auto byPasskey = std::make_unique<PairingDraft>();
    QCoro::Task<bool> connecting = byCode->connect(bridge);
    QCoro::Task<bool> signingIn = byPasskey->signIn(bridge);
    // The drafts go while both coroutines are suspended. When the latch opens they resume without
    // their object, so they have to notice this before they touch a member.
    byCode.reset();
    byPasskey.reset();
    bridge.latch.open();
    // With the draft gone the tasks still finish, and they report that nothing was paired.
    EXPECT_FALSE(awaitTask(std::move(connecting)));
    EXPECT_FALSE(awaitTask(std::move(signingIn)));
}

TEST(PairingFields, TheFieldShowsWhatTheDraftKeepsAndItsButtonWaitsForAWholeCode)
{
    WindowHarness harness;
    // Submit merely counts here, so a click on the button starts no pairing and the draft's state
    // stays in the test's hands.
    QQuickItem* form = harness.load(R"(PairingFields {
        property int submitted: 0
        width: 480
        draft: PairingDraft {}
        connectButton: true
        showsName: true
        submit: () => submitted++
    })", 480, 300);
    ASSERT_NE(form, nullptr) << qPrintable(harness.errors());
    // The draft made in the QML, so what is typed into the field and what the test sets from C++
    // meet in one object.
    auto* draft = form->property("draft").value<PairingDraft*>();
    QQuickItem* field = WindowHarness::find(form, "codeField");
    QQuickItem* connect = WindowHarness::find(form, "pairingConnect");
    ASSERT_TRUE(draft && field && connect);
    // The window may not be active under every window system: the field holds the focus of its scope.
    EXPECT_TRUE(field->hasFocus());

    // Eight keys are typed, but the dash is dropped, so seven characters are kept and the button
    // stays disabled.
    WindowHarness::type(field, "7kq4-mz2");
    EXPECT_EQ(field->property("text").toString(), "7KQ4MZ2");
    EXPECT_EQ(draft->code(), "7KQ4MZ2");
    EXPECT_FALSE(connect->isEnabled());
    // The p completes the code and the 9 is beyond the eighth character, so it is dropped from the
    // field as well as from the draft.
    WindowHarness::type(field, "p9");
    EXPECT_EQ(field->property("text").toString(), "7KQ4MZ2P");
    EXPECT_TRUE(connect->isEnabled());
    WindowHarness::click(connect);
    EXPECT_EQ(form->property("submitted").toInt(), 1);

    QQuickItem* name = WindowHarness::find(form, "nameField");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), draft->name());
    // The field starts with the draft's own name, so it is emptied first, or the typed text would
    // be added to that.
    name->setProperty("text", QString());
    WindowHarness::type(name, " Office ");
    EXPECT_EQ(draft->name(), " Office ");

    draft->setError("That didn't work. Try again.");
    QQuickItem* error = WindowHarness::find(form, "pairingError");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    // After typing, the field still has to follow the draft, as when a successful pairing empties
    // the code.
    draft->setCode(QString());
    EXPECT_EQ(field->property("text").toString(), "");
}
