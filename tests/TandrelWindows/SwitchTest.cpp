/*
 * Loads small QML scenes with the switch, its settings row and its tile, then checks what they
 * draw, what they ask for and what they tell accessibility. Colours are read from the window with
 * pixel() and compared through near(), with over() working out the faded shades. The scenes that
 * are flipped record each request in a QML property of their own, so a test can tell a request
 * from a change of position. Every load whose children are looked up is checked for null first,
 * with the QML errors printed. Waits stand before checks on window activation, the sliding knob
 * and the tooltip, which come about after the call that causes them.
 */
#include "support/WindowHarness/WindowHarness.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// A switch 10 points in from the corner of a white field, counting the positions it is asked for.
const char* const switchOnWhite = R"(
    Rectangle {
        property alias control: control
        property var asked: []
        width: 80; height: 50
        color: "white"
        TandrelSwitchStyle {
            id: control
            objectName: "control"
            x: 10; y: 10
            text: "Terminal"
            set: on => { asked = asked.concat([on]) }
            %1
        }
    })";

// Blends each channel as top * alpha + bottom * (1 - alpha) and gives an opaque colour. The accent
// #1A8CC7 at 0.55 on white has red 26 * 0.55 + 255 * 0.45 = 129.05, and so comes to (129, 192,
// 224).
QColor over(QColor top, double alpha, QColor bottom)
{
    const auto mix = [&](int a, int b) { return qRound(a * alpha + b * (1 - alpha)); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

// Colours of a software grab come within a step or two of the exact blend.
::testing::AssertionResult near(QRgb actual, QColor expected)
{
    const QColor got(actual);
    // The channel furthest off decides, not the sum: three channels each off by 3 still pass, one
    // off by 4 fails.
    const int off = std::max({ std::abs(got.red() - expected.red()), std::abs(got.green() - expected.green()),
        std::abs(got.blue() - expected.blue()) });
    // The allowance has to stay well under the gap between colours the tests tell apart; the
    // raised and hairline shades differ by 16 to 19 in each channel.
    if (off <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << qPrintable(got.name()) << ", expected " << qPrintable(expected.name());
}

// The positions asked for, oldest first. An item without an `asked` property gives an empty list
// too, so a check that nothing was asked needs a scene that declares it.
QVariantList asked(QQuickItem* field)
{
    return field->property("asked").toList();
}

// A Qt message handler is a plain function with no context of its own, so the list it fills has to
// be reachable from outside a test. It lasts for the whole run: clear it before recording.
QStringList& warnings()
{
    static QStringList seen;
    return seen;
}

// Keeps warnings and anything graver, which includes the script errors QML reports, and drops the
// rest. While it is installed it stands in for the usual handler and prints nothing.
void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings() << message;
}

// Whether a visible item other than `besides` shows the text, through the visual tree (the
// overlay's popups included).
bool shownTextOtherThan(QQuickItem* within, QQuickItem* besides, const QString& text)
{
    // Only the text of `besides` itself is passed over; its children are still searched. An item
    // with no `text` property gives an invalid value, which equals no string.
    if (within != besides && within->isVisible() && within->property("text") == text)
        return true;
    const QList<QQuickItem*> children = within->childItems();
    return std::any_of(children.begin(), children.end(), [&](QQuickItem* child) { return shownTextOtherThan(child, besides, text); });
}

// The switch's window made the active one: a display without a window manager activates none.
::testing::AssertionResult activate(QQuickItem* item)
{
    // Activation is only a request to the window system and is granted later, hence the wait.
    item->window()->requestActivate();
    if (WindowHarness::waitFor([&] { return item->window()->isActive(); }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window did not become active";
}

// The key goes to the window, which hands it to the item with active focus; `item` only names the
// window, so focus it first if the switch is to get the key.
void pressSpace(QQuickItem* item)
{
    QTest::keyClick(item->window(), Qt::Key_Space);
    WindowHarness::wait(0);
}

} // namespace

TEST(TandrelSwitch, TracksKnobAndBorderInTheLightAppearance)
{
    WindowHarness harness;
    const QColor accent("#1A8CC7"), raised("#ECE8DF"), hairline("#D9D6CF");
    for (const bool on : { true, false }) {
        SCOPED_TRACE(on ? "on" : "off");
        QQuickItem* field = harness.load(QString::fromUtf8(switchOnWhite).arg(on ? "isOn: true" : "isOn: false"), 80, 50);
        ASSERT_NE(field, nullptr) << qPrintable(harness.errors());
        // The window has to be active before any colour is read, as an on track is paler in an
        // inactive one.
        ASSERT_TRUE(activate(field));
        QQuickItem* control = WindowHarness::find(field, "control");
        EXPECT_EQ(control->size(), QSizeF(38, 22));
        QQuickItem* knob = WindowHarness::find(control, "knob");
        EXPECT_EQ(knob->size(), QSizeF(18, 18));
        // The knob keeps 2 points from either end: 38 - 18 - 2 = 18 when on.
        EXPECT_EQ(knob->x(), on ? 18 : 2);
        // Beside the knob, and on the straight top edge where the border would be.
        // Pixels by their top-left corners.
        const QPointF track = on ? QPointF(8, 11) : QPointF(29, 11);
        // When on, the knob covers 18 to 36 and x = 8 lies left of it; when off, it covers 2 to 20
        // and x = 29 lies right of it.
        EXPECT_TRUE(near(WindowHarness::pixel(control, track), on ? accent : raised));
        // Row 0 is the border and row 1 already the track. An on switch has the accent in both, so
        // its border does not stand out.
        EXPECT_TRUE(near(WindowHarness::pixel(control, { 19, 0 }), on ? accent : hairline));
        EXPECT_TRUE(near(WindowHarness::pixel(control, { 19, 1 }), on ? accent : raised)) << "a 1-point border";
        // The knob is white.
        EXPECT_TRUE(near(WindowHarness::pixel(knob, { 9, 9 }), Qt::white));
    }
}

TEST(TandrelSwitch, AnOnTrackFadesWhileAnotherWindowIsActive)
{
    WindowHarness harness;
    QQuickItem* field = harness.load(QString::fromUtf8(switchOnWhite).arg("isOn: true"), 80, 50);
    ASSERT_NE(field, nullptr) << qPrintable(harness.errors());
    QQuickItem* control = WindowHarness::find(field, "control");
    ASSERT_TRUE(activate(field));
    const QColor accent("#1A8CC7");
    // Full colour first, so that the paler shade further down can only come from the change of
    // active window.
    EXPECT_TRUE(near(WindowHarness::pixel(control, { 8, 11 }), accent));

    QQuickItem* other = harness.load("Item {}", 40, 40);
    other->window()->requestActivate();
    // Reading the pixel before the first window has lost its active state could still find the
    // full accent.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return !field->window()->isActive(); }));
    EXPECT_TRUE(near(WindowHarness::pixel(control, { 8, 11 }), over(accent, 0.55, Qt::white)));
    EXPECT_TRUE(near(WindowHarness::pixel(WindowHarness::find(control, "knob"), { 9, 9 }), Qt::white)) << "the knob keeps its colour";
}

// Click, Space and the accessibility action each have to add one request. `isOn` is not bound to
// anything here and stays false, so every request is for `true` instead of alternating.
TEST(TandrelSwitch, AnEnabledSwitchFlipsByClickSpaceAndAccessibilityAndShowsItsRingWhileFocused)
{
    WindowHarness harness;
    QQuickItem* field = harness.load(QString::fromUtf8(switchOnWhite).arg(""), 80, 50);
    ASSERT_NE(field, nullptr) << qPrintable(harness.errors());
    QQuickItem* control = WindowHarness::find(field, "control");
    // Two points left of the switch, so x = 8 in the field: in the middle of the ring, which
    // covers -3 to -1.
    const QPointF ring(-2, 11);
    EXPECT_TRUE(near(WindowHarness::pixel(control, ring), Qt::white)) << "no ring without focus";

    WindowHarness::click(control);
    EXPECT_EQ(asked(field), QVariantList { true });
    EXPECT_FALSE(control->property("isOn").toBool()) << "the switch waits for its owner";

    control->forceActiveFocus();
    ASSERT_TRUE(control->hasActiveFocus());
    EXPECT_TRUE(near(WindowHarness::pixel(control, ring), over(QColor("#1A8CC7"), 0.6, Qt::white)));
    // The first point past the ring, at x = 6 in the field and so still on its white margin.
    EXPECT_TRUE(near(WindowHarness::pixel(control, { -4, 11 }), Qt::white)) << "the ring is 3 points wide";
    pressSpace(control);
    EXPECT_EQ(asked(field), (QVariantList { true, true }));

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    // Goes through the interface assistive tools use, without mouse, key or focus.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(asked(field), (QVariantList { true, true, true }));
}

TEST(TandrelSwitch, ADisabledSwitchIsFadedIgnoresEveryFlipAndTakesNoFocus)
{
    WindowHarness harness;
    QQuickItem* field = harness.load(QString::fromUtf8(switchOnWhite).arg("isOn: true; enabled: false"), 80, 50);
    ASSERT_NE(field, nullptr) << qPrintable(harness.errors());
    ASSERT_TRUE(activate(field));
    QQuickItem* control = WindowHarness::find(field, "control");
    // The window is active, so this is the disabled fade alone: 0.45 of the accent on white, about
    // (152, 203, 230).
    EXPECT_TRUE(near(WindowHarness::pixel(control, { 8, 11 }), over(QColor("#1A8CC7"), 0.45, Qt::white)));

    WindowHarness::click(control);
    control->forceActiveFocus();
    EXPECT_FALSE(control->hasActiveFocus());
    // Sent even though the switch has refused the focus: the key must not reach it by another way.
    pressSpace(control);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    // Runs whatever actions the disabled switch still lists, so the test holds both when it lists
    // none and when it lists some that do nothing.
    for (const QString& action : accessible->actionInterface()->actionNames())
        accessible->actionInterface()->doAction(action);
    EXPECT_TRUE(asked(field).isEmpty());
}

TEST(SwitchRow, NamesItsSwitchForAccessibilityFromTitleAndDetail)
{
    WindowHarness harness;
    struct Row {
        const char* properties;
        bool isOn;
        const char* value;
        const char* description;
    };
    for (const Row& row : { Row { R"(isOn: true; detail: "Starts with your Mac.")", true, "On", "Starts with your Mac." },
             Row { "isOn: false", false, "Off", "" } }) {
        SCOPED_TRACE(row.properties);
        QQuickItem* item = harness.load(QStringLiteral(R"(SwitchRow { width: 400; title: "Open at login"; %1 })").arg(row.properties), 400, 80);
        ASSERT_NE(item, nullptr) << qPrintable(harness.errors());
        // The switch's object name is "switch." followed by the title exactly as given, which is
        // how the tests find it.
        QQuickItem* control = WindowHarness::find(item, "switch.Open at login");
        ASSERT_NE(control, nullptr) << "blank and capital kept";
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
        EXPECT_EQ(accessible->text(QAccessible::Name), "Open at login");
        EXPECT_EQ(accessible->text(QAccessible::Description), row.description);
        EXPECT_TRUE(accessible->state().checkable);
        // `checked` is a one-bit integer field, so it is made a bool before it is compared with
        // one.
        EXPECT_EQ(bool(accessible->state().checked), row.isOn);
        EXPECT_EQ(control->property("accessibleValue"), row.value);
        // Without a detail the label has to be hidden, not just empty.
        EXPECT_EQ(WindowHarness::find(item, "detail")->isVisible(), QString(row.description) != "");
    }
}

TEST(SwitchRow, LeavesOutWhatItIsNotGivenAndItsPressActionFlipsOnlyWhileEnabled)
{
    WindowHarness harness;
    QQuickItem* bare = harness.load(R"(SwitchRow { width: 400; title: "Terminal" })", 400, 60);
    ASSERT_NE(bare, nullptr) << qPrintable(harness.errors());
    EXPECT_FALSE(WindowHarness::find(bare, "info")->isVisible());
    EXPECT_FALSE(WindowHarness::find(bare, "appIcon")->isVisible());
    // Mapped to the row because the title sits inside other items and its own x would be relative
    // to its parent. With no icon it begins at 0.
    EXPECT_EQ(WindowHarness::find(bare, "title")->mapToItem(bare, QPointF()).x(), 0) << "starts with its texts";

    QQuickItem* full = harness.load(R"(SwitchRow { width: 400; title: "Terminal"; info: "Why."; appIcon: "com.apple.Terminal" })", 400, 60);
    ASSERT_NE(full, nullptr) << qPrintable(harness.errors());
    EXPECT_TRUE(WindowHarness::find(full, "info")->isVisible());
    QQuickItem* icon = WindowHarness::find(full, "appIcon");
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->width(), 30);
    EXPECT_EQ(icon->opacity(), 1) << "a row's icon is never dimmed";
    // The icon's 30 points and a gap of 8.
    EXPECT_EQ(WindowHarness::find(full, "title")->mapToItem(full, QPointF()).x(), 38);

    for (const bool enabled : { true, false }) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        QQuickItem* row = harness.load(QStringLiteral(R"(
            SwitchRow {
                property var asked: []
                width: 400; title: "Terminal"; switchEnabled: %1
                set: on => { asked = asked.concat([on]) }
            })").arg(enabled ? "true" : "false"), 400, 60);
        ASSERT_NE(row, nullptr) << qPrintable(harness.errors());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(WindowHarness::find(row, "switch.Terminal"));
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The same action on both rows: the enabled one asks once for `true`, the disabled one
        // asks for nothing.
        EXPECT_EQ(asked(row), enabled ? QVariantList { true } : QVariantList {});
    }
}

// The scene's `set` only counts and leaves `stored` alone, like a setting whose write was refused.
// The switch must then stay off for the eye and for accessibility.
TEST(SwitchRow, ASetThatLeavesTheModelUnchangedLeavesTheSwitchWhereItWas)
{
    WindowHarness harness;
    QQuickItem* row = harness.load(R"(
        SwitchRow {
            property bool stored: false
            property int asks: 0
            width: 400; title: "Keychain"
            isOn: stored
            set: on => { asks += 1 }
        })", 400, 60);
    ASSERT_NE(row, nullptr) << qPrintable(harness.errors());
    QQuickItem* control = WindowHarness::find(row, "switch.Keychain");
    WindowHarness::click(control);
    // Time for a knob that wrongly set off to get somewhere; a check straight after the click
    // could pass before it had moved.
    WindowHarness::wait(300);
    EXPECT_EQ(row->property("asks").toInt(), 1);
    EXPECT_EQ(WindowHarness::find(control, "knob")->x(), 2);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(control)->state().checked);

    // This works only while the binding of `isOn` to `stored` is intact. Had the click assigned
    // `isOn` directly, the binding would be gone and the knob would stay at 2.
    row->setProperty("stored", true);
    EXPECT_TRUE(WindowHarness::waitFor([&] { return WindowHarness::find(control, "knob")->x() == 18; })) << "it follows the model";
}

TEST(SwitchTile, KeepsRoomForTwoLinesAndElidesTheRestIntoItsTooltip)
{
    WindowHarness harness;
    const QString longDetail = QString("Lets your AI agent read and change what is in the apps on this Mac. ").repeated(4);
    const auto tile = [&](const QString& detail) {
        return harness.load(QStringLiteral(R"(SwitchTile { width: 260; title: "Apps and Safari"; symbol: "safari"; detail: "%1" })").arg(detail), 260, 200);
    };
    QQuickItem* one = tile("Off");
    QQuickItem* two = tile("Lets your AI agent use the apps on this Mac and read Safari");
    QQuickItem* many = tile(longDetail);
    ASSERT_TRUE(one && two && many) << qPrintable(harness.errors());
    // Guards the comparison below: in a font where this text fits one line, equal heights would
    // say nothing about room for two.
    ASSERT_EQ(WindowHarness::find(two, "detail")->property("lineCount").toInt(), 2) << "the fixture needs two lines";
    // A one-line detail takes the height of two lines, and a longer one takes no more, so tiles
    // side by side stay level.
    EXPECT_EQ(one->implicitHeight(), two->implicitHeight());
    EXPECT_EQ(many->implicitHeight(), two->implicitHeight());

    QQuickItem* detail = WindowHarness::find(many, "detail");
    EXPECT_TRUE(detail->property("truncated").toBool());
    EXPECT_EQ(detail->property("lineCount").toInt(), 2);
    // Halfway across and 8 points down, which is on the first line. The mouse takes window
    // coordinates, hence the mapping.
    const QPointF middle = detail->mapToScene(QPointF(detail->width() / 2, 8));
    QTest::mouseMove(many->window(), middle.toPoint());
    // The search starts at the window's content item to reach the tooltip's popup. The detail is
    // left out because its own `text` still holds the whole string when it is elided on screen.
    EXPECT_TRUE(WindowHarness::waitFor([&] { return shownTextOtherThan(many->window()->contentItem(), detail, longDetail); }))
        << "the whole detail shows as the tooltip";
}

TEST(SwitchTile, ItsIconFollowsThePositionAndAClickBesideTheSwitchOpens)
{
    WindowHarness harness;
    for (const bool on : { true, false }) {
        QQuickItem* tile = harness.load(QStringLiteral(R"(SwitchTile { width: 260; title: "Messages"; detail: "Read"; appIcon: "com.apple.MobileSMS"; isOn: %1 })").arg(on ? "true" : "false"), 260, 120);
        ASSERT_NE(tile, nullptr) << qPrintable(harness.errors());
        QQuickItem* icon = WindowHarness::find(tile, "appIcon");
        EXPECT_EQ(icon->width(), 28);
        // Unlike a row's icon, a tile's fades to 0.55 when its switch is off.
        EXPECT_EQ(icon->opacity(), on ? 1 : 0.55);
        EXPECT_FALSE(WindowHarness::find(tile, "symbolCircle")->isVisible());
    }

    QQuickItem* opening = harness.load(R"(
        SwitchTile {
            property int opened: 0
            property var asked: []
            width: 260; title: "Photos"; detail: "See your library"; symbol: "photo.on.rectangle"
            set: on => { asked = asked.concat([on]) }
            open: () => { opened += 1 }
        })", 260, 120);
    ASSERT_NE(opening, nullptr) << qPrintable(harness.errors());
    EXPECT_TRUE(WindowHarness::find(opening, "symbolCircle")->isVisible());
    // A click on the title opens and asks for nothing; the click on the switch further down asks
    // and leaves the count at 1.
    WindowHarness::click(WindowHarness::find(opening, "title"));
    EXPECT_EQ(opening->property("opened").toInt(), 1);
    EXPECT_TRUE(asked(opening).isEmpty());
    WindowHarness::click(WindowHarness::find(opening, "switch.Photos"));
    EXPECT_EQ(opening->property("opened").toInt(), 1) << "the switch only flips";
    EXPECT_EQ(asked(opening), QVariantList { true });

    // No `open` is given here, so a click on the title has nothing to call and must pass without a
    // QML warning.
    QQuickItem* closed = harness.load(R"(SwitchTile { width: 260; title: "Notes"; detail: "Write"; symbol: "note.text" })", 260, 120);
    ASSERT_NE(closed, nullptr) << qPrintable(harness.errors());
    warnings().clear();
    // The handler counts for the whole process, so it is installed around the click alone and the
    // previous one is back before the check can report.
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    WindowHarness::click(WindowHarness::find(closed, "title"));
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings().isEmpty()) << qPrintable(warnings().join('\n'));
}
