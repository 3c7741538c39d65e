// Every window and pane laid out as a person sees it, at the main window's smallest and default
// sizes and in both appearances, checked through its item tree: no two controls overlap, every
// control and every open popover or dialog lies inside its window, no text is cut short where it
// should show whole, and popovers and dialogs are opaque.
#include "MacBridge/Switches/ScriptSwitches.h"
#include "MacKit/Scripts/ScriptLibrary.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Panes/ScriptEditorModel.h"
#include "Tandrel/Windows/MainWindowModel.h"
#include "TandrelDesign/Appearance.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QQuickItemGrabResult>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// Texts the design lets run short: a shared folder's path (cut in the middle, whole in its
// tooltip), this Mac's name on the device chip, a script's summary after two lines and a tile's
// detail after two lines (whole in its tooltip).
bool mayBeCut(const QQuickItem* text)
{
    const QString name = text->objectName();
    if (name == "folderPath" || name == "deviceName" || name == "scriptSummary")
        return true;
    if (name != "detail")
        return false;
    for (const QQuickItem* up = text->parentItem(); up; up = up->parentItem()) {
        if (QString::fromLatin1(up->metaObject()->className()).startsWith("SwitchTile"))
            return true;
    }
    return false;
}

bool isControl(const QQuickItem* item)
{
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextInput")
        || item->inherits("QQuickTextEdit") || (item->inherits("QQuickMouseArea") && item->isEnabled());
}

// A card's click area lies under the card's own controls by design.
bool isBackdropOf(const QQuickItem* area, const QQuickItem* other)
{
    if (!area->inherits("QQuickMouseArea") || !area->parentItem())
        return false;
    const QQuickItem* card = area->parentItem();
    if (area->width() < card->width() || area->height() < card->height())
        return false;
    return card->isAncestorOf(other);
}

qreal shownOpacity(const QQuickItem* item)
{
    qreal opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

QString describe(const QQuickItem* item)
{
    QString name = item->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(item->metaObject()->className()).section("_QML", 0, 0);
    const QString text = item->property("text").toString();
    if (!text.isEmpty())
        name += " “" + text.left(40) + "”";
    const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return name + QStringLiteral(" at %1,%2 %3×%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
}

// One control where it is drawn: the popup it belongs to (none for the window's own content), the
// nearest clipping ancestor with the control's box in that ancestor's coordinates (so controls
// scrolled apart compare wherever they are scrolled), and what of it shows on screen.
struct Placed {
    QQuickItem* item;
    const QQuickItem* layer;
    const QQuickItem* clipper;
    QRectF inClipper;
    QRectF onScreen;
};

const QQuickItem* layerOf(const QQuickItem* item)
{
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem"))
            return item;
    }
    return nullptr;
}

Placed place(QQuickItem* item)
{
    const QRectF box(0, 0, item->width(), item->height());
    const QQuickItem* clipper = nullptr;
    QRectF onScreen = item->mapRectToScene(box);
    for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->clip())
            continue;
        if (!clipper)
            clipper = up;
        onScreen &= up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
    }
    const QRectF inClipper = clipper ? item->mapRectToItem(clipper, box) : item->mapRectToScene(box);
    return { item, layerOf(item), clipper, inClipper, onScreen };
}

void collect(QQuickItem* item, std::vector<Placed>& controls, std::vector<QQuickItem*>& texts,
    std::vector<QQuickItem*>& popups)
{
    if (!item->isVisible() || item->opacity() == 0)
        return;
    if (item->inherits("QQuickPopupItem"))
        popups.push_back(item);
    if (item->inherits("QQuickText"))
        texts.push_back(item);
    if (isControl(item) && item->width() > 0 && item->height() > 0)
        controls.push_back(place(item));
    for (QQuickItem* child : item->childItems())
        collect(child, controls, texts, popups);
}

bool overlap(const QRectF& a, const QRectF& b)
{
    const QRectF both = a & b;
    return both.width() > 1 && both.height() > 1;
}

QImage grabbed(QQuickItem* item)
{
    const QSharedPointer<QQuickItemGrabResult> result = item->grabToImage();
    if (!result)
        return {};
    bool ready = false;
    QObject::connect(result.data(), &QQuickItemGrabResult::ready, [&] { ready = true; });
    WindowHarness::waitFor([&] { return ready; });
    return result->image();
}

// What is wrong with the window as it is drawn now, one line each.
QStringList faults(QQuickWindow* window)
{
    std::vector<Placed> controls;
    std::vector<QQuickItem*> texts, popups;
    collect(window->contentItem(), controls, texts, popups);
    const QRectF inside(0, 0, window->width(), window->height());
    QStringList found;

    for (size_t i = 0; i < controls.size(); ++i) {
        const Placed& a = controls[i];
        if (!a.onScreen.isEmpty() && !inside.contains(a.onScreen.adjusted(1, 1, -1, -1)))
            found << "outside the window: " + describe(a.item);
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Placed& b = controls[j];
            if (a.layer != b.layer || a.item->isAncestorOf(b.item) || b.item->isAncestorOf(a.item)
                || isBackdropOf(a.item, b.item) || isBackdropOf(b.item, a.item))
                continue;
            const bool apart = a.clipper == b.clipper ? !overlap(a.inClipper, b.inClipper) : !overlap(a.onScreen, b.onScreen);
            if (!apart)
                found << "overlapping: " + describe(a.item) + " and " + describe(b.item);
        }
    }
    for (const QQuickItem* text : texts) {
        if (text->property("truncated").toBool() && !mayBeCut(text))
            found << "cut short: " + describe(text);
    }
    for (QQuickItem* popup : popups) {
        const QRectF at = popup->mapRectToScene(QRectF(0, 0, popup->width(), popup->height()));
        if (!inside.contains(at))
            found << "popup outside the window: " + describe(popup);
        // Opaque wherever its content may be: everywhere but the rounded corners.
        const QImage image = grabbed(popup);
        if (image.isNull()) {
            found << "popup not drawn: " + describe(popup);
            continue;
        }
        const qreal corner = 16 * image.devicePixelRatio();
        for (qreal y = corner; y < image.height() - corner; y += 7) {
            for (qreal x = corner; x < image.width() - corner; x += 7) {
                if (qAlpha(image.pixel(int(x), int(y))) < 255) {
                    found << QStringLiteral("see-through at %1,%2: ").arg(x).arg(y) + describe(popup);
                    x = y = 1e9;
                }
            }
        }
    }
    return found;
}

void settle(QQuickWindow* window)
{
    // Lay out and draw twice: some rows size themselves from what the first layout gave them.
    for (int round = 0; round < 2; ++round) {
        WindowHarness::wait(30);
        WindowHarness::grab(window);
    }
}

QQuickItem* flickableOf(QQuickItem* item)
{
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (up->inherits("QQuickFlickable"))
            return up;
    }
    return nullptr;
}

// Scrolls the item's scroll view so the item shows in the middle of it.
void bringIntoView(QQuickItem* item)
{
    QQuickItem* flickable = flickableOf(item);
    if (!flickable)
        return;
    const qreal content = flickable->property("contentHeight").toReal();
    const qreal at = item->mapToItem(flickable, QPointF()).y() + flickable->property("contentY").toReal();
    const qreal target = std::clamp(at - flickable->height() / 2, 0.0, std::max(0.0, content - flickable->height()));
    flickable->setProperty("contentY", target);
    WindowHarness::wait(0);
}

void scrollToTop(QQuickWindow* window)
{
    std::function<void(QQuickItem*)> reset = [&](QQuickItem* item) {
        if (item->inherits("QQuickFlickable"))
            item->setProperty("contentY", 0);
        for (QQuickItem* child : item->childItems())
            reset(child);
    };
    reset(window->contentItem());
}

bool popupOpen(QQuickWindow* window)
{
    std::vector<Placed> controls;
    std::vector<QQuickItem*> texts, popups;
    collect(window->contentItem(), controls, texts, popups);
    return !popups.empty();
}

// With TANDREL_LAYOUT_PICTURES naming a folder, each state checked is saved there, for a person to
// look at what a fault report describes.
void keepPicture(QQuickWindow* window, const QString& what)
{
    const QString folder = qEnvironmentVariable("TANDREL_LAYOUT_PICTURES");
    if (folder.isEmpty())
        return;
    QString name = what;
    name.replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
    WindowHarness::grab(window).save(folder + "/" + name + ".png");
}

// The window's faults, then those of every popover its info buttons open, then those of the
// dialogs the named buttons open; each popup is closed again with Escape.
QStringList walk(QQuickWindow* window, const QStringList& dialogButtons, const QString& state)
{
    scrollToTop(window);
    settle(window);
    keepPicture(window, state);
    QStringList found = faults(window);
    int opened = 0;
    const auto open = [&](QQuickItem* button, const QString& what) {
        bringIntoView(button);
        WindowHarness::click(button);
        if (!WindowHarness::waitFor([&] { return popupOpen(window); })) {
            found << what + " opened nothing";
            return;
        }
        settle(window);
        keepPicture(window, QStringLiteral("%1 %2 %3").arg(state, button->objectName()).arg(++opened));
        for (const QString& fault : faults(window))
            found << what + ": " + fault;
        QTest::keyClick(window, Qt::Key_Escape);
        // Off the button, so its tooltip does not show in its popover's place.
        QTest::mouseMove(window, QPoint(1, window->height() - 2));
        if (!WindowHarness::waitFor([&] { return !popupOpen(window); }))
            found << what + " stayed open after Escape";
    };
    std::vector<QQuickItem*> buttons = WindowHarness::findAll(window->contentItem(), "infoButton");
    for (QQuickItem* shows : WindowHarness::findAll(window->contentItem(), "showMeHow"))
        buttons.push_back(shows);
    for (QQuickItem* button : buttons)
        open(button, "the popover of " + describe(button));
    for (const QString& name : dialogButtons) {
        QQuickItem* button = WindowHarness::find(window, name);
        if (!button || !button->isVisible())
            found << "no button " + name;
        else
            open(button, "the dialog of " + name);
    }
    scrollToTop(window);
    return found;
}

void expectNoFaults(const QStringList& found)
{
    EXPECT_TRUE(found.isEmpty()) << found.join("\n").toStdString();
}

struct Look {
    const char* name;
    bool dark;
};
const Look looks[] = { { "light", false }, { "dark", true } };

// The main window's destinations, each with the buttons that open its dialogs.
const struct {
    const char* destination;
    QStringList dialogs;
} destinations[] = {
    { "overview", {} },
    { "apps", {} },
    { "appleApps", {} },
    { "files", {} },
    { "scripts", { "newScriptToolbar", "editScript" } },
    { "activity", { "clearLog" } },
    { "agentControl", {} },
    { "orders", {} },
};

// A model with something in every list: app control on (so "What macOS needs" shows), a saved
// script, a shared folder's refusal notice, and a log with a line long enough to wrap.
class LayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        ScriptSwitches::store()->set(ScriptSwitches::Key::appControl, true);
        harness.model().settings().reload();
        harness.defaults().setValue("onboarding.done", true);
        harness.defaults().setValue("td.capture.deviceName", "Studio");
        SavedScript script = ScriptEditorModel::newScript();
        script.name = "Tidy Downloads";
        script.summary = "Moves old downloads into a folder by month";
        script.source = "return 1";
        harness.model().library().save(script);
        harness.model().log().add(ActivityLog::Kind::failed,
            QStringLiteral("Couldn't open the note “Groceries” because the Notes app did not answer in time, twice"));
        harness.model().log().add(ActivityLog::Kind::setting, QStringLiteral("Shared the folder /home/studio/Documents"));
        harness.model().log().add(ActivityLog::Kind::action, QStringLiteral("Opened the note “Groceries”"));
    }
    void TearDown() override
    {
        Appearance::instance()->setDark(false);
        ScriptSwitches::store()->set(ScriptSwitches::Key::appControl, false);
    }

    WindowHarness harness;
};

} // namespace

TEST_F(LayoutTest, TheMainWindowsPanesAtTheSmallestAndTheDefaultSize)
{
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    auto* navigation = window->property("navigation").value<MainWindowModel*>();
    ASSERT_NE(navigation, nullptr);

    for (const QSize size : { QSize(860, 560), QSize(940, 660) }) {
        window->resize(size);
        for (const Look& look : looks) {
            Appearance::instance()->setDark(look.dark);
            for (const auto& place : destinations) {
                navigation->go(place.destination);
                const QString state = QStringLiteral("main %1x%2 %3 %4").arg(size.width()).arg(size.height()).arg(look.name, place.destination);
                SCOPED_TRACE(state.toStdString());
                if (QString(place.destination) == "files") {
                    // The refusal notice of a folder that may not be shared, under the shared folders.
                    harness.dialogs().choices.push_back(QStringLiteral("/"));
                    WindowHarness::click(WindowHarness::find(window, "addFolder"));
                    ASSERT_TRUE(WindowHarness::waitFor([&] {
                        QQuickItem* notice = WindowHarness::find(window, "filesNotice");
                        return notice && notice->isVisible();
                    }));
                }
                expectNoFaults(walk(window, place.dialogs, state));
            }
        }
    }
}

TEST_F(LayoutTest, TheSettingsAndWelcomeWindowsBeforeAndAfterPairing)
{
    for (const Look& look : looks) {
        Appearance::instance()->setDark(look.dark);
        for (const char* tab : { "general", "connection" }) {
            SCOPED_TRACE(std::string("settings ") + tab + " " + look.name);
            harness.defaults().setValue("settings.tab", tab);
            QQuickWindow* settings = harness.open("settings");
            ASSERT_NE(settings, nullptr) << qPrintable(harness.errors());
            expectNoFaults(walk(settings, {}, QStringLiteral("settings %1 %2").arg(tab, look.name)));
            harness.router().closeAll();
            WindowHarness::wait(0);
        }
        SCOPED_TRACE(std::string("welcome ") + look.name);
        QQuickWindow* welcome = harness.open("welcome");
        ASSERT_NE(welcome, nullptr) << qPrintable(harness.errors());
        expectNoFaults(walk(welcome, {}, QStringLiteral("welcome %1").arg(look.name)));
        WindowHarness::click(WindowHarness::find(welcome, "onboarding.otherWay"));
        expectNoFaults(walk(welcome, {}, QStringLiteral("welcome code %1").arg(look.name)));
        harness.router().closeAll();
        WindowHarness::wait(0);
    }
}

TEST(Layout, ThePairedMacsWindowsWithTheirDialogs)
{
    WindowHarness harness(WindowHarness::pairedOptions());
    ASSERT_TRUE(harness.model().bridge().isPaired());
    harness.defaults().setValue("onboarding.done", true);
    for (const Look& look : looks) {
        Appearance::instance()->setDark(look.dark);
        SCOPED_TRACE(look.name);
        harness.defaults().setValue("settings.tab", "connection");
        QQuickWindow* settings = harness.open("settings");
        ASSERT_NE(settings, nullptr) << qPrintable(harness.errors());
        expectNoFaults(walk(settings, { "disconnect" }, QStringLiteral("paired settings %1").arg(look.name)));
        harness.router().closeAll();
        WindowHarness::wait(0);

        QQuickWindow* main = harness.open("main");
        ASSERT_NE(main, nullptr) << qPrintable(harness.errors());
        auto* navigation = main->property("navigation").value<MainWindowModel*>();
        for (const QSize size : { QSize(860, 560), QSize(940, 660) }) {
            main->resize(size);
            for (const char* destination : { "overview", "agentControl" }) {
                navigation->go(destination);
                const QString state = QStringLiteral("paired main %1x%2 %3 %4").arg(size.width()).arg(size.height()).arg(look.name, destination);
                SCOPED_TRACE(state.toStdString());
                expectNoFaults(walk(main, {}, state));
            }
        }
        harness.router().closeAll();
        WindowHarness::wait(0);
    }
    Appearance::instance()->setDark(false);
}
