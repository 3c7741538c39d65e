/*
 * Checks the building blocks that panes are made of, by loading small pieces of QML and looking at
 * the items in them. Most checks find an item by its object name and read its geometry, colour,
 * text or visibility; the section test also reads pixels from the drawn window. Two kinds of
 * absence are kept apart: a missing item is found as null, while a hidden one is found but not
 * visible. Popovers are searched from the window and not from the button that opens them.
 */
#include "support/WindowHarness/WindowHarness.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The colour a text item is drawn in, as the design names it.
QColor colorOf(QQuickItem* item)
{
    return item->property("color").value<QColor>();
}

QColor designColor(WindowHarness& harness, const char* name)
{
    // The colour is read through QML by its design name, so the tests follow a change of palette.
    // Loading the probe must leave items loaded earlier usable, since the row test still reads its
    // row afterwards.
    QQuickItem* probe = harness.load(QStringLiteral("Item { property color value: TandrelColor.%1 }").arg(name), 1, 1);
    // A failed load gives an invalid colour, which callers have to rule out.
    return probe ? probe->property("value").value<QColor>() : QColor();
}

} // namespace

TEST(PaneForm, ShowsAHeaderOnlyWithBothTitleAndSubtitle)
{
    WindowHarness harness;
    struct Row {
        const char* properties;
        bool header;
    };
    // A title alone or a subtitle alone gives no header. The semicolon in the last case lets two
    // QML properties share a line.
    for (const Row& row : { Row { R"(title: "Files")", false }, Row { R"(subtitle: "Sharing")", false },
             Row { R"(title: "Files"; subtitle: "Sharing")", true } }) {
        SCOPED_TRACE(row.properties);
        QQuickItem* form = harness.load(QStringLiteral("PaneForm { width: 800; height: 400; %1 }").arg(row.properties), 800, 400);
        ASSERT_NE(form, nullptr) << qPrintable(harness.errors());
        QQuickItem* header = WindowHarness::find(form, "paneHeader");
        // The header has to be absent from the tree, as a hidden one would still be found and fail
        // the first two cases.
        EXPECT_EQ(header != nullptr, row.header);
        if (header)
            EXPECT_EQ(WindowHarness::find(header, "paneTitle")->property("text"), "Files");
    }
}

TEST(PaneForm, TheColumnIsAtMost720WideAndCentred)
{
    WindowHarness harness;
    QQuickItem* form = harness.load("PaneForm { width: 1000; height: 300; title: \"T\"; subtitle: \"S\" }", 1000, 300);
    ASSERT_NE(form, nullptr) << qPrintable(harness.errors());
    QQuickItem* column = WindowHarness::find(form, "paneColumn");
    EXPECT_EQ(column->width(), 720);
    // The 280 left over from 1000 is split evenly, which puts the column at 140. The header is
    // inset by another 32 and so starts at 172.
    EXPECT_EQ(column->x(), 140);
    EXPECT_EQ(WindowHarness::find(form, "paneHeader")->mapToItem(form, QPointF()).x(), 140 + 32);
}

TEST(PaneSection, DividersLieBetweenRowsOnly)
{
    WindowHarness harness;
    // Three shapes of section: several rows with header and footer, a single row with neither, and
    // a header without rows.
    QQuickItem* form = harness.load(R"(
        PaneForm {
            width: 600; height: 500
            PaneSection {
                objectName: "three"
                header: "Shared folders"
                footer: "Only these folders."
                PaneRow { lines: ["One"] }
                PaneRow { lines: ["Two"] }
                PaneRow { lines: ["Three"] }
            }
            PaneSection {
                objectName: "one"
                PaneRow { lines: ["Alone"] }
            }
            PaneSection {
                objectName: "headerOnly"
                header: "Nothing yet"
            }
        })", 600, 500);
    ASSERT_NE(form, nullptr) << qPrintable(harness.errors());

    QQuickItem* three = WindowHarness::find(form, "three");
    const auto dividers = WindowHarness::findAll(three, "divider");
    ASSERT_EQ(dividers.size(), 2u);
    QQuickItem* card = WindowHarness::find(three, "card");
    const QImage drawn = WindowHarness::grab(form->window());
    // At a ratio of 1 the rule is 1 high, because half a point would be less than a pixel. From a
    // ratio of 2 upwards it is 0.5.
    const qreal ratio = form->window()->devicePixelRatio();
    for (QQuickItem* divider : dividers) {
        // Half a point, but never less than a device pixel.
        EXPECT_EQ(divider->height(), std::max(0.5, 1 / ratio));
        // The rule is inset by 16 at the leading side and runs to the card's other edge, which is
        // why its width is the card's less 16 and not 32.
        EXPECT_EQ(divider->mapToItem(card, QPointF()).x(), 16);
        EXPECT_EQ(divider->width(), card->width() - 16);
        // Each rule shows as the hairline colour, not as a faint blend with the card.
        const QPoint rule = (divider->mapToScene(QPointF(divider->width() / 2, 0)) * ratio).toPoint();
        // The grabbed image is addressed in device pixels, so the scene position was multiplied by
        // the ratio. The card is sampled four pixels above the rule.
        const QColor onRule = drawn.pixelColor(rule);
        const QColor onCard = drawn.pixelColor(rule - QPoint(0, 4));
        // The rule has to be darker by at least 20. A thin line smeared over two pixel rows would
        // be paler and fail.
        EXPECT_GE(onCard.lightness() - onRule.lightness(), 20) << onRule.name().toStdString() << " on " << onCard.name().toStdString();
    }
    // The capitals are in the text itself and not a font setting, so the property differs from the
    // header given above.
    EXPECT_EQ(WindowHarness::find(three, "sectionHeader")->property("text"), "SHARED FOLDERS");
    EXPECT_TRUE(WindowHarness::find(three, "sectionFooter")->isVisible());
    // Rows are at least 44 high and inset 16 on the card.
    for (QQuickItem* row : WindowHarness::findAll(card, "cardRow"))
        EXPECT_GE(row->height(), 44);

    QQuickItem* one = WindowHarness::find(form, "one");
    EXPECT_TRUE(WindowHarness::findAll(one, "divider").empty());
    // A section without header or footer still has both items, and they have to be hidden.
    EXPECT_FALSE(WindowHarness::find(one, "sectionHeader")->isVisible());
    EXPECT_FALSE(WindowHarness::find(one, "sectionFooter")->isVisible());
    // Without rows there is nothing to put on a card, so the header stands alone.
    EXPECT_FALSE(WindowHarness::find(WindowHarness::find(form, "headerOnly"), "card")->isVisible());
}

TEST(PaneRow, OnlyTheFirstLineOfTheLabelIsInTheTextColour)
{
    WindowHarness harness;
    QQuickItem* row = harness.load(R"(PaneRow { width: 400; lines: ["Screen", "Lets it see the screen.", "Asked once."] })", 400, 100);
    ASSERT_NE(row, nullptr) << qPrintable(harness.errors());
    const QColor text = designColor(harness, "text");
    const QColor secondary = designColor(harness, "secondaryText");
    // If both colours were the same, or both probes had failed and given invalid colours, the
    // comparisons below would prove nothing, so the test stops here.
    ASSERT_NE(text, secondary);
    EXPECT_EQ(colorOf(WindowHarness::find(row, "line0")), text);
    for (const char* line : { "line1", "line2" }) {
        QQuickItem* item = WindowHarness::find(row, line);
        EXPECT_EQ(colorOf(item), secondary) << line;
        EXPECT_EQ(item->property("font").value<QFont>().pixelSize(), 12) << line;
    }
}

TEST(InfoButton, ThePopoverHasItsButtonOnlyWithTitleAndAction)
{
    WindowHarness harness;
    struct Row {
        const char* properties;
        bool button;
    };
    // Four cases for two properties: a title without an action, or an action without a title, must
    // not give a button.
    for (const Row& row : { Row { "", false }, Row { R"(actionTitle: "Open")", false },
             Row { "action: function() {}", false }, Row { R"(actionTitle: "Open"; action: function() {})", true } }) {
        SCOPED_TRACE(row.properties);
        QQuickItem* info = harness.load(QStringLiteral(R"(InfoButton { text: "Why this is asked."; %1 })").arg(row.properties), 420, 300);
        ASSERT_NE(info, nullptr) << qPrintable(harness.errors());
        QQuickItem* button = WindowHarness::find(info, "infoButton");
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        // The name that a screen reader speaks is checked on the button itself, apart from the
        // text in the popover.
        EXPECT_EQ(accessible->text(QAccessible::Name), "More about this");
        WindowHarness::click(button);
        ASSERT_TRUE(info->property("shown").toBool());
        // Searched from the window, so the text is found wherever in it the popover has been
        // placed.
        QQuickItem* text = WindowHarness::find(info->window(), "popoverText");
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->isVisible());
        QQuickItem* action = WindowHarness::find(info->window(), "popoverAction");
        // A missing button and a hidden one both count as no button here.
        EXPECT_EQ(action != nullptr && action->isVisible(), row.button);
    }
}

TEST(InfoButton, ThePopoverClosesBeforeTheActionRuns)
{
    WindowHarness harness;
    // The noted value starts as undefined and not false, so an action that did not run cannot pass
    // for one that ran with the popover closed.
    QQuickItem* info = harness.load(R"(
        InfoButton {
            property var shownDuringAction: undefined
            property int runs: 0
            text: "Why this is asked."
            actionTitle: "Open Settings"
            action: function() { shownDuringAction = shown; runs += 1 }
        })", 420, 300);
    ASSERT_NE(info, nullptr) << qPrintable(harness.errors());
    WindowHarness::click(WindowHarness::find(info, "infoButton"));
    QQuickItem* action = WindowHarness::find(info->window(), "popoverAction");
    ASSERT_NE(action, nullptr);
    WindowHarness::click(action);
    EXPECT_EQ(info->property("runs").toInt(), 1);
    // This is the state as the action saw it, which fixes the order: first close, then act. The
    // check of the present state below could not tell the two orders apart.
    EXPECT_EQ(info->property("shownDuringAction"), false);
    EXPECT_FALSE(info->property("shown").toBool());
}

TEST(ConnectionBadge, ShowsTheWordForTheState)
{
    WindowHarness harness;
    // offline
    QQuickItem* badge = harness.load("ConnectionBadge { bridgeState: 2 }", 200, 40);
    ASSERT_NE(badge, nullptr) << qPrintable(harness.errors());
    EXPECT_EQ(badge->property("text"), "Offline, retrying");
    // The tone comes from the same state number as the word, so offline has to read as a warning
    // too.
    EXPECT_EQ(badge->property("tone"), "warn");
}

TEST(PermissionRow, AGrantedPermissionShowsThePillAndNoButton)
{
    WindowHarness harness;
    QQuickItem* granted = harness.load(R"(PermissionRow { width: 400; title: "Accessibility"; detail: "To press buttons."; granted: true })", 400, 80);
    ASSERT_NE(granted, nullptr) << qPrintable(harness.errors());
    QQuickItem* pill = WindowHarness::find(granted, "allowedPill");
    ASSERT_NE(pill, nullptr);
    EXPECT_TRUE(pill->isVisible());
    // The button must not be in the tree at all, so there is nothing left to ask for once the
    // permission is granted.
    EXPECT_EQ(WindowHarness::find(granted, "allowButton"), nullptr);
    // At the trailing edge, where the other rows' pills end, not where the hidden button would.
    EXPECT_NEAR(pill->mapToItem(granted, QPointF(pill->width(), 0)).x(), granted->width(), 1);

    // Without a granted value the row is in its asking state, and the counter shows that the click
    // reaches the given function once.
    QQuickItem* asking = harness.load(R"(
        PermissionRow {
            property int asked: 0
            width: 400; title: "Accessibility"; detail: "To press buttons."
            allow: function() { asked += 1 }
        })", 400, 80);
    ASSERT_NE(asking, nullptr) << qPrintable(harness.errors());
    QQuickItem* allow = WindowHarness::find(asking, "allowButton");
    // The label ends in the single ellipsis character, so three dots would not match.
    EXPECT_EQ(allow->property("text"), "Allow\u2026");
    WindowHarness::click(allow);
    EXPECT_EQ(asking->property("asked").toInt(), 1);
}
