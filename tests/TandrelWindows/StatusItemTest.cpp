/*
 * Checks the status item in two ways: inside a running tray host, and as a drawn image. The tray
 * test needs an X display, so under any other platform plugin it starts its own executable again
 * with the xcb plugin and takes over that run's result. There it starts the tray, waits for it,
 * builds the item and compares the menu that pops up with the lines of StatusMenu. The glyph test
 * samples pixels and needs no tray.
 */
#include "Tandrel/Windows/StatusItem.h"

#include "support/WindowHarness/WindowHarness.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The widget a tray host embeds for the status item.
QWidget* trayWidget()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The class is private to Qt, so it is recognised by its meta-object name instead of by a
        // cast.
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0)
            return widget;
    }
    // Null lets the caller's wait go on polling until the widget exists.
    return nullptr;
}

// Gives an empty list when no popup is open, the popup isn't a menu or it isn't visible yet, so
// callers can poll it. Separators are left out so that the result can be compared with the menu's
// lines one to one.
QStringList shownMenu()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QStringList texts;
    if (menu && menu->isVisible()) {
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text();
        }
    }
    return texts;
}

} // namespace

// The status item in a real tray: trayer, the tray host scripts/setup installs, in the test's X
// display. Run offscreen, the test runs itself once more under Xvfb, so the check is never left out.
TEST(StatusItem, SitsInARealTrayAndEitherButtonOpensItsMenu)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QProcess again;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // This is what ends the recursion: the second run finds xcb as its platform and goes on to
        // the real test.
        environment.insert("QT_QPA_PLATFORM", "xcb");
        again.setProcessEnvironment(environment);
        // Both output streams end up in readAll(), so a failure in the inner run is printed whole.
        again.setProcessChannelMode(QProcess::MergedChannels);
        // The -a option picks a free display number, which lets runs go side by side, and the
        // filter limits the inner run to this one test.
        again.start("xvfb-run", { "-a", QCoreApplication::applicationFilePath(),
                                    "--gtest_filter=StatusItem.SitsInARealTrayAndEitherButtonOpensItsMenu" });
        ASSERT_TRUE(again.waitForStarted(10'000)) << "xvfb-run is installed by scripts/setup";
        // Three minutes, far above the longest single wait inside the inner run, which is 15
        // seconds.
        ASSERT_TRUE(again.waitForFinished(180'000));
        EXPECT_EQ(again.exitCode(), 0) << again.readAll().toStdString();
        return;
    }

    QProcess tray;
    tray.start("trayer", { "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24" });
    ASSERT_TRUE(tray.waitForStarted(10'000)) << "trayer is installed by scripts/setup";
    // The trayer process having started doesn't mean that it has claimed the tray yet, so its
    // availability is waited for separately.
    ASSERT_TRUE(WindowHarness::waitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 15'000));
    {
        // The inner scope destroys the item, then its menu, then the harness, all before the tray
        // is told to stop.
        WindowHarness harness;
        StatusMenu menu(harness.environment());
        const StatusItem item(menu);
        QWidget* icon = nullptr;
        // The condition also assigns icon. Being visible matters as well as being found, since the
        // widget can exist before the tray has embedded it.
        ASSERT_TRUE(WindowHarness::waitFor([&] { return (icon = trayWidget()) && icon->isVisible(); }, 15'000))
            << "the tray took the status item";

        QStringList lines;
        for (const StatusMenu::Line& line : menu.lines())
            lines << line.text;
        // One line for the connection's state and five commands make six.
        ASSERT_EQ(lines.size(), 6) << qPrintable(lines.join(" | "));
        for (const Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton }) {
            SCOPED_TRACE(button == Qt::LeftButton ? "left" : "right");
            QTest::mouseClick(icon, button, {}, icon->rect().center());
            EXPECT_TRUE(WindowHarness::waitFor([&] { return !shownMenu().isEmpty(); }, 5'000));
            EXPECT_EQ(shownMenu(), lines) << qPrintable(shownMenu().join(" | "));
            // The popup has to be gone before the next button is tried, or the left click's menu
            // would pass for the right click's.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            ASSERT_TRUE(WindowHarness::waitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        }
    }
    // Asks the tray to quit and gives it up to five seconds to do so.
    tray.terminate();
    tray.waitForFinished(5'000);
}

// A template-style glyph: one colour, the palette's text, ringed in its window colour.
TEST(StatusItem, ItsGlyphTakesThePalettesTextColourOnLightAndDark)
{
    const struct {
        const char* name;
        QColor window;
        QColor text;
    } palettes[] = {
        { "light", QColor(0xF6, 0xF5, 0xF4), QColor(0x1E, 0x22, 0x2A) },
        { "dark", QColor(0x24, 0x24, 0x24), QColor(0xFB, 0xFA, 0xF7) },
    };
    for (const auto& row : palettes) {
        SCOPED_TRACE(row.name);
        QPalette palette;
        palette.setColor(QPalette::Window, row.window);
        palette.setColor(QPalette::WindowText, row.text);
        const QImage image = StatusItem::icon(palette).pixmap(QSize(32, 32)).toImage();
        // The coordinates sampled below make sense just for an image of 32 by 32 pixels.
        ASSERT_EQ(image.size(), QSize(32, 32));
        // The stem's middle in the text colour, a corner clear, the stem's edge in the ring colour.
        EXPECT_EQ(image.pixelColor(16, 18).rgb(), row.text.rgb());
        EXPECT_EQ(image.pixelColor(1, 30).alpha(), 0);
        // Sums the differences of the three channels. In the light palette, window and text are
        // 216 + 211 + 202 = 629 apart, so a blended edge pixel can be assigned clearly to one or
        // the other.
        const auto distance = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        int ringed = 0;
        for (int x = 0; x < 32; ++x) {
            const QColor pixel = image.pixelColor(x, 18);
            // Pixels at half opacity or less are the soft outer edge or the empty background and
            // don't count. A solid pixel belongs to the ring when it is nearer to the window
            // colour than to the text colour.
            if (pixel.alpha() > 128 && distance(pixel, row.window) < distance(pixel, row.text))
                ++ringed;
        }
        EXPECT_GE(ringed, 2) << "a ring each side of the stem";
    }
}
