/*
 * Loads design rows, badges and switches from short QML snippets and checks what a person would
 * see or hear: texts, tones, visibility and spoken names. A test builds a QuickScene, stops with
 * the QML errors if it failed to load, finds items by object name, and then reads properties or
 * clicks. Some tests also change state that outlives a scene, namely the default locale, the
 * reduced-motion setting and the biometry probe. They put it back, because later tests in the same
 * process read it. Two tests at the C++ level cover capability labels and the choice of biometry.
 */
#include "QuickScene.h"
#include "TandrelDesign/Appearance.h"
#include "TandrelDesign/Models/BiometryProbe.h"
#include "TandrelDesign/Models/TandrelCapability.h"
#include "TandrelDesign/TandrelColor.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

// GLib names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

// The text is read by property name, so an item without a "text" property gives an empty string
// and not an error.
QString textOf(QQuickItem* item)
{
    return item->property("text").toString();
}

// A hidden detail line reads as empty, so one comparison covers both the text and whether it is
// shown. Comparing with an empty string therefore means "no second line".
QString detailOf(QQuickItem* row)
{
    QQuickItem* detail = QuickScene::item(row, "detail");
    return detail->isVisible() ? textOf(detail) : QString();
}

// Sets the locale for a scope, as the person's would be.
class LocaleScope {
public:
    explicit LocaleScope(const char* name) { QLocale::setDefault(QLocale(QLatin1String(name))); }
    // Restoring in the destructor also covers a test that leaves early through an ASSERT.
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    // A default-constructed QLocale takes the current default. Members are initialised before the
    // constructor body runs, so this holds the old locale by the time setDefault replaces it.
    QLocale m_previous;
};

// Parts that have nothing to say are left out along with their separator. The "done" row has no
// agent and ended well, so just the time remains. The failed row shows all three parts, and its
// spoken name puts the outcome and the text first.
TEST(TandrelActivityRow, TheMetaLineJoinsWhoWhenAndHowItEnded)
{
    // The expected "9:41 AM" depends on this locale, so it is set before the scene formats any
    // time.
    LocaleScope english("en_US");
    QuickScene scene(R"(Column {
        property string failedSpoken: failed.Accessible.name
        TandrelActivityRow { objectName: "done"; width: 400; text: "Turned off the lights"; outcome: "done" }
        TandrelActivityRow { id: failed; objectName: "failed"; width: 400; text: "Run the brief"; agent: "Claude"; outcome: "failed" }
    })",
        400, 200);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    // The date goes in from C++ after loading, so the lines checked below must update when "at"
    // changes.
    const QDateTime at(QDate(2026, 1, 5), QTime(9, 41));
    for (const char* name : { "done", "failed" })
        scene.item(QLatin1String(name))->setProperty("at", at);
    EXPECT_EQ(detailOf(scene.item("done")), "9:41 AM");
    EXPECT_EQ(detailOf(scene.item("failed")), QString::fromUtf8("Claude · 9:41 AM · Failed"));
    EXPECT_EQ(scene.root()->property("failedSpoken").toString(),
        QString::fromUtf8("Failed: Run the brief. Claude · 9:41 AM · Failed"));
    EXPECT_EQ(QuickScene::item(scene.item("failed"), "badge")->property("systemName").toString(), "exclamationmark");
}

// Setting isOn turns a row into a switch row. The "bound" row has the same state as "off", yet it
// shows the switch in place of the pill.
TEST(TandrelSourceRow, ShowsItsStateOrASwitch)
{
    QuickScene scene(R"(Column {
        TandrelSourceRow { objectName: "off"; width: 400; source: TandrelSource.named("mac"); sourceState: TandrelSourceState.off }
        TandrelSourceRow { objectName: "plain"; width: 400; source: TandrelSource.named("calendar"); sourceState: TandrelSourceState.connected() }
        TandrelSourceRow { objectName: "app"; width: 400; source: TandrelSource.named("home"); sourceState: TandrelSourceState.needsApp("iPhone") }
        TandrelSourceRow { objectName: "bound"; width: 400; source: TandrelSource.named("mail"); sourceState: TandrelSourceState.off; isOn: true }
    })",
        400, 300);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    QQuickItem* off = scene.item("off");
    EXPECT_EQ(QuickScene::item(off, "badge")->property("tone").toString(), "neutral");
    EXPECT_EQ(textOf(QuickScene::item(off, "pill")), "Off");
    EXPECT_EQ(detailOf(off), QString::fromUtf8("Your AI agent can’t see it"));
    EXPECT_FALSE(QuickScene::item(off, "switch")->isVisible());

    QQuickItem* plain = scene.item("plain");
    EXPECT_EQ(textOf(QuickScene::item(plain, "title")), "Calendar");
    // connected() was called without a detail, so the second line disappears and no blank line is
    // left.
    EXPECT_EQ(detailOf(plain), QString());
    EXPECT_EQ(textOf(QuickScene::item(plain, "pill")), "Connected");
    EXPECT_EQ(QuickScene::item(plain, "badge")->property("tone").toString(), "accent");

    EXPECT_EQ(detailOf(scene.item("app")), "Pair the iPhone app to use it");

    QQuickItem* bound = scene.item("bound");
    EXPECT_TRUE(QuickScene::item(bound, "switch")->isVisible());
    EXPECT_FALSE(QuickScene::item(bound, "pill")->isVisible());
    // 44 is also the value of the minimum tap target token, and it holds for rows with and without
    // a second line.
    for (const char* name : { "off", "plain", "app", "bound" })
        EXPECT_GE(scene.item(QLatin1String(name))->height(), 44) << name;
}

TEST(TandrelSourceState, StatesAreEqualByKindAndPayload)
{
    // The last property compares two different kinds with nothing to tell them apart but the kind,
    // as the attention message is empty. The root is a plain QtObject, so the results are read
    // through object() and not as an item.
    QuickScene scene(R"(QtObject {
        property bool bareEqual: TandrelSourceState.equal(TandrelSourceState.connected(), TandrelSourceState.connected())
        property bool bareVersusDetail: TandrelSourceState.equal(TandrelSourceState.connected(), TandrelSourceState.connected("4 calendars"))
        property bool sameDevice: TandrelSourceState.equal(TandrelSourceState.needsApp("iPhone"), TandrelSourceState.needsApp("iPhone"))
        property bool otherDevice: TandrelSourceState.equal(TandrelSourceState.needsApp("iPhone"), TandrelSourceState.needsApp("iPad"))
        property bool offAndAttention: TandrelSourceState.equal(TandrelSourceState.off, TandrelSourceState.needsAttention(""))
    })",
        1, 1);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    EXPECT_TRUE(scene.object()->property("bareEqual").toBool());
    EXPECT_FALSE(scene.object()->property("bareVersusDetail").toBool());
    EXPECT_TRUE(scene.object()->property("sameDevice").toBool());
    EXPECT_FALSE(scene.object()->property("otherDevice").toBool());
    EXPECT_FALSE(scene.object()->property("offAndAttention").toBool());
}

TEST(TandrelAppear, ReducedMotionIgnoresTheDelayAndNeverMoves)
{
    // The same snippet runs with motion and without it, so any difference comes from the setting
    // alone.
    const char* qml = "TandrelAppear { width: 50; height: 50; delay: 1; Rectangle { width: 50; height: 50 } }";
    {
        QuickScene scene(qml, 50, 50);
        ASSERT_TRUE(scene) << qPrintable(scene.errors());
        QQuickItem* body = scene.item("appearing");
        // This wait is well short of the delay, so the view must still be in its starting state:
        // transparent and 12 lower than its final place.
        scene.wait(100);
        EXPECT_EQ(body->opacity(), 0) << "the delay holds it back";
        EXPECT_EQ(body->y(), 12);
    }
    // Set before the scene is created, so the view is in reduced motion from its first frame.
    Appearance::instance()->setReduceMotion(true);
    {
        QuickScene scene(qml, 50, 50);
        ASSERT_TRUE(scene) << qPrintable(scene.errors());
        QQuickItem* body = scene.item("appearing");
        // The position is sampled at each step, since a short slide that ended at 0 would escape a
        // single check at the end.
        for (int step = 0; step < 10; ++step) {
            EXPECT_EQ(body->y(), 0);
            scene.wait(25);
        }
        EXPECT_EQ(body->opacity(), 1) << "faded in over the reduced time, long before the delay";
    }
    // The Appearance instance is shared, and the next test requires motion to be on when it
    // starts.
    Appearance::instance()->setReduceMotion(false);
}

// The desktop's own switch, through GSettings in memory: with animations off, an appearing view shows
// at once and does not slide; turned on again, motion comes back.
TEST(TandrelAppear, TheDesktopsAnimationsSwitchOffMeansReducedMotion)
{
    // This has to stop the test before anything is written. With another backend, the writes below
    // would change the real desktop settings.
    ASSERT_EQ(qgetenv("GSETTINGS_BACKEND"), "memory") << "never the person's own settings";
    // g_settings_new aborts the whole process when a schema is not installed. Looking it up first
    // turns that into an ordinary test failure.
    GSettingsSchema* schema = g_settings_schema_source_lookup(g_settings_schema_source_get_default(), "org.gnome.desktop.interface", TRUE);
    ASSERT_NE(schema, nullptr) << "the desktop schemas are installed by scripts/setup";
    // The lookup returns a reference of its own. It was needed just to learn that the schema
    // exists.
    g_settings_schema_unref(schema);
    Appearance* appearance = Appearance::instance();
    ASSERT_FALSE(appearance->reduceMotion());
    GSettings* desktop = g_settings_new("org.gnome.desktop.interface");
    g_settings_set_boolean(desktop, "enable-animations", FALSE);
    // The change arrives through the event loop, so the test lets it run in short waits. It goes
    // on as soon as the flag flips and gives up after 100 rounds, when the check below fails.
    for (int step = 0; step < 100 && !appearance->reduceMotion(); ++step)
        QuickScene::wait(10);
    EXPECT_TRUE(appearance->reduceMotion());
    {
        QuickScene scene("TandrelAppear { width: 50; height: 50; delay: 1; Rectangle { width: 50; height: 50 } }", 50, 50);
        ASSERT_TRUE(scene) << qPrintable(scene.errors());
        QQuickItem* body = scene.item("appearing");
        for (int step = 0; step < 10; ++step) {
            EXPECT_EQ(body->y(), 0);
            scene.wait(25);
        }
        EXPECT_EQ(body->opacity(), 1) << "shown long before the delay";
    }
    // Turning animations on again tests the way back and also leaves the shared Appearance as the
    // test found it.
    g_settings_set_boolean(desktop, "enable-animations", TRUE);
    for (int step = 0; step < 100 && appearance->reduceMotion(); ++step)
        QuickScene::wait(10);
    EXPECT_FALSE(appearance->reduceMotion());
    g_object_unref(desktop);
}

TEST(TandrelRiskBadge, NeverIsInTheDangerColourAndSaysWhy)
{
    // Risk 4 is the raw value of TandrelRisk::never, so the spoken name joins that risk's title
    // and explanation.
    QuickScene scene(R"(Item {
        property string spoken: badge.Accessible.name
        TandrelRiskBadge { id: badge; risk: 4 }
    })",
        200, 40);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    const QColor danger = TandrelColor::danger.resolve(false);
    EXPECT_EQ(scene.item("label")->property("color").value<QColor>(), danger);
    // rgb() ignores alpha. The tint may be translucent, and comparing whole colours would then
    // fail even with the right hue.
    EXPECT_EQ(scene.item("tint")->property("fillColor").value<QColor>().rgb(), danger.rgb());
    EXPECT_EQ(
        scene.root()->property("spoken").toString(), "Never allowed. Tandrel never does this, even if you approve.");
}

// The two handlers add different amounts, 1 for "notAsked" and 10 for "denied". A total of 11 from
// two clicks shows that both ran once, whereas one handler running twice would give 2 or 20.
TEST(TandrelPermissionRow, ItsControlFollowsTheStateAndBothButtonsAllow)
{
    QuickScene scene(R"(Column {
        property int allowed: 0
        TandrelPermissionRow { objectName: "notAsked"; width: 400; symbol: "calendar"; title: "Calendars"; reason: "So it can see events"; onAllow: function () { parent.allowed++ } }
        TandrelPermissionRow { objectName: "allowedRow"; width: 400; symbol: "calendar"; title: "Calendars"; reason: "So it can see events"; permissionState: "allowed" }
        TandrelPermissionRow { objectName: "denied"; width: 400; symbol: "house"; title: "Home"; reason: "So it can reach accessories"; permissionState: "denied"; onAllow: function () { parent.allowed += 10 } }
    })",
        400, 300);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    EXPECT_EQ(textOf(QuickScene::item(scene.item("notAsked"), "allow")), "Allow");
    EXPECT_FALSE(QuickScene::item(scene.item("allowedRow"), "allow")->isVisible());
    EXPECT_EQ(textOf(QuickScene::item(scene.item("allowedRow"), "allowed")), "Allowed");
    EXPECT_EQ(QuickScene::item(scene.item("allowedRow"), "badge")->property("tone").toString(), "ok");
    QQuickItem* settings = QuickScene::item(scene.item("denied"), "allow");
    EXPECT_EQ(textOf(settings), "Open Settings");
    scene.click(settings);
    scene.click(QuickScene::item(scene.item("notAsked"), "allow"));
    EXPECT_EQ(scene.root()->property("allowed").toInt(), 11);

    // Once allowed, the button gives way to the pill.
    QQuickItem* asked = scene.item("notAsked");
    // The handler in this scene just counts, so the click left the state alone. The row changes
    // when its permissionState is set from outside.
    asked->setProperty("permissionState", QStringLiteral("allowed"));
    // Gives the change from button to pill time to finish before visibility is read.
    scene.wait(250);
    EXPECT_FALSE(QuickScene::item(asked, "allow")->isVisible());
    EXPECT_TRUE(QuickScene::item(asked, "allowed")->isVisible());
}

// Clicking the switch must flip the row's own property, and the detail line and badge must follow
// it. The consent row starts on and is turned off, while the pause row starts off and is turned
// on, so both directions are covered.
TEST(TandrelSwitchRows, TheSecondLineFollowsTheSwitch)
{
    QuickScene scene(R"(Column {
        TandrelConsentRow { objectName: "consent"; width: 400; symbol: "calendar"; data: "Calendar events"; client: "Claude"; isOn: true }
        TandrelPauseSwitch { objectName: "pause"; width: 400 }
    })",
        400, 200);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    QQuickItem* consent = scene.item("consent");
    EXPECT_EQ(detailOf(consent), "Shared with Claude when it asks");
    EXPECT_EQ(QuickScene::item(consent, "badge")->property("tone").toString(), "accent");
    scene.click(QuickScene::item(consent, "switch"));
    EXPECT_FALSE(consent->property("isOn").toBool());
    EXPECT_EQ(detailOf(consent), QString::fromUtf8("Claude can’t see this"));
    EXPECT_EQ(QuickScene::item(consent, "badge")->property("tone").toString(), "neutral");

    QQuickItem* pause = scene.item("pause");
    EXPECT_EQ(detailOf(pause), "Stops every AI agent at once");
    EXPECT_EQ(QuickScene::item(pause, "badge")->property("systemName").toString(), "pause.circle");
    scene.click(QuickScene::item(pause, "switch"));
    EXPECT_TRUE(pause->property("isPaused").toBool());
    EXPECT_EQ(detailOf(pause), "No AI agent can reach anything until you turn this off");
    EXPECT_EQ(QuickScene::item(pause, "badge")->property("systemName").toString(), "pause.circle.fill");
    // A pause in force is shown as a warning, although the switch itself is on.
    EXPECT_EQ(QuickScene::item(pause, "badge")->property("tone").toString(), "warn");
}

TEST(TandrelCapability, LabelsEachKind)
{
    using Kind = TandrelCapability::Kind;
    struct Row {
        TandrelCapability capability;
        const char* text;
        TandrelTone tone;
    };
    // The two "unavailable" rows show the fallback: an empty detail gives the standard word, and a
    // given detail replaces it. The tone stays neutral in both.
    const Row rows[] = {
        { { Kind::runsNow, {} }, "Runs now", TandrelTone::ok },
        { { Kind::needsTap, {} }, "Needs a tap", TandrelTone::accent },
        { { Kind::unavailable, {} }, "Unavailable", TandrelTone::neutral },
        { { Kind::unavailable, QStringLiteral("Needs the Mac app") }, "Needs the Mac app", TandrelTone::neutral },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.capability.label().text, QLatin1String(row.text));
        EXPECT_EQ(row.capability.label().tone, row.tone) << row.text;
    }
}

// Gives fixed answers in place of the machine's hardware, so the cases below come out the same
// everywhere.
class FixedProbe : public BiometryProbe {
public:
    FixedProbe(bool can, Kind kind)
        : m_can(can)
        , m_kind(kind)
    {
    }
    bool canEvaluateBiometrics() override { return m_can; }
    Kind kind() override { return m_kind; }

private:
    bool m_can;
    Kind m_kind;
};

// Both answers of the probe count. Face ID that cannot be evaluated falls back to the passcode,
// and so does a probe that can evaluate but reports none or an unlisted kind.
TEST(TandrelBiometry, CurrentIsWhatTheProbeCanEvaluateElsePasscode)
{
    using Kind = BiometryProbe::Kind;
    struct Row {
        bool can;
        Kind kind;
        TandrelBiometry current;
    };
    const Row rows[] = {
        { true, Kind::touchID, TandrelBiometry::touchID },
        { true, Kind::faceID, TandrelBiometry::faceID },
        { true, Kind::opticID, TandrelBiometry::opticID },
        { true, Kind::none, TandrelBiometry::passcode },
        { true, Kind::other, TandrelBiometry::passcode },
        { false, Kind::faceID, TandrelBiometry::passcode },
    };
    for (const Row& row : rows) {
        FixedProbe probe(row.can, row.kind);
        EXPECT_EQ(TandrelBiometryInfo::current(probe), row.current) << int(row.kind) << row.can;
    }

    // QML is asked before any probe is set, so this exercises the default one. It expects a
    // machine without biometrics.
    QuickScene here(
        "QtObject { property string current; Component.onCompleted: current = TandrelBiometry.current }", 1, 1);
    ASSERT_TRUE(here) << qPrintable(here.errors());
    EXPECT_EQ(here.object()->property("current").toString(), "passcode") << "this machine offers no biometrics";
    // From here on, current() without an argument asks this probe. The setting is shared by the
    // whole process.
    TandrelBiometryInfo::setProbe(std::make_shared<FixedProbe>(true, Kind::touchID));
    EXPECT_EQ(TandrelBiometryInfo::current(), TandrelBiometry::touchID);
    // A null probe brings back the default behaviour, so the fake Touch ID does not reach later
    // tests.
    TandrelBiometryInfo::setProbe(nullptr);
    EXPECT_EQ(TandrelBiometryInfo::current(), TandrelBiometry::passcode);
}

} // namespace
