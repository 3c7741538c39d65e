/*
 * Operates Safari through the accessibility interface: it presses a spot in a page, chooses an
 * entry of the AutoFill menu and watches for the sheet or panel that follows. The accessibility
 * calls run on a worker thread, while the waits between them use the injected sleep, so no worker
 * is held during a pause. Processes are looked up anew by bundle identifier for each operation, so
 * a restarted Safari is found again. The helpers at the top take the Accessibility object as an
 * argument and keep no state of their own.
 */
#include "MacKit/SafariAutoFill/AXSafariSheets.h"

#include "DeviceBridge/Async/Sleep.h"
#include "DeviceBridge/Async/Worker.h"
#include "MacKit/Actions/ActionError.h"
#include "MacKit/AppControl/AXBackend.h"

#include <QDateTime>

#include <chrono>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

constexpr double safariTimeout = 2;
constexpr double panelTimeout = 1;
constexpr double menuPause = 0.3;
constexpr double probePause = 0.25;
// Counts the elements looked at, the hit one included, so the search reaches at most four
// ancestors.
constexpr int buttonClimb = 5;
// High enough for deeply nested pages, yet still a bound, so the climb ends even if the parent
// links do not.
constexpr int webAreaClimb = 80;
// A panel window smaller than this is no sheet the person could use.
constexpr double panelWidth = 60;
constexpr double panelHeight = 30;

const QString role = u"AXRole"_s;
const QString parent = u"AXParent"_s;
const QString press = u"AXPress"_s;

// Sets the timeout each time an application element is made, so that an application that does not
// respond holds up the worker for a limited time only.
AXElement applicationOf(Accessibility& ax, qint64 pid, double timeout)
{
    const AXElement app = ax.application(pid);
    ax.setMessagingTimeout(app, timeout);
    return app;
}

// A role that can't be read becomes an empty string, which equals none of the roles tested here,
// so such an element is treated as an ordinary one.
QString roleOf(Accessibility& ax, const AXElement& element)
{
    return AXBackend::axString(ax, element, role).value_or(QString());
}

// For a button the press goes to the button or link around the text that was hit, never past the
// page's own area.
AXElement pressedElement(Accessibility& ax, const AXElement& found, SafariPressTarget target)
{
    if (target != SafariPressTarget::button)
        return found;
    AXElement current = found;
    // For a text in a group in a link, the first two rounds see other roles and climb, and the
    // third returns the link. If the climb meets the web area, runs out of parents or uses up its
    // rounds, the element that was hit is returned unchanged.
    for (int looked = 0; looked < buttonClimb && current; ++looked) {
        const QString seen = roleOf(ax, current);
        if (seen == u"AXWebArea")
            return found;
        if (seen == u"AXButton" || seen == u"AXLink")
            return current;
        current = AXBackend::axElement(ax, current, parent);
    }
    return found;
}

// Collects what the decision about a press rests on: whether the element is in the front window,
// the addresses of the web areas around it and its role. It only reads and presses nothing.
SafariPageHit hitOf(Accessibility& ax, const AXElement& app, const AXElement& element)
{
    SafariPageHit hit;
    AXElement front = AXBackend::axElement(ax, app, u"AXFocusedWindow"_s);
    if (!front)
        front = AXBackend::axElement(ax, app, u"AXMainWindow"_s);
    const AXElement window = AXBackend::axElement(ax, element, u"AXWindow"_s);
    // Both windows must be known; if either is missing the element counts as not in front.
    hit.inFrontWindow = front && window && front == window;
    AXElement current = element;
    // The climb goes on past the first web area, so a frame's address comes before that of the
    // page around it.
    for (int looked = 0; looked < webAreaClimb && current; ++looked) {
        if (roleOf(ax, current) == u"AXWebArea") {
            const Accessibility::Answer url = ax.copyAttribute(current, u"AXURL"_s);
            const QString* text = url.error == Accessibility::success ? std::get_if<QString>(&url.value.value) : nullptr;
            // A web area without a readable address is recorded as an empty entry instead of being
            // dropped, so that hit.refusal() can tell it was there.
            hit.webAreaURLs.push_back(text ? std::optional(*text) : std::nullopt);
        }
        current = AXBackend::axElement(ax, current, parent);
    }
    hit.role = roleOf(ax, element);
    return hit;
}

AXElement firstChild(Accessibility& ax, const AXElement& element)
{
    const std::vector<AXElement> children = AXBackend::axElements(ax, element, u"AXChildren"_s);
    return children.empty() ? nullptr : children.front();
}

struct AutoFillItem {
    AXElement menu; // of the menu-bar item that holds it
    AXElement item;
};

// Recognizes the item by its identifier and not by its title, which changes with the language. The
// menus are searched before anything is pressed, so when no item is found no menu has been opened.
AutoFillItem findAutoFillItem(Accessibility& ax, const AXElement& app)
{
    const AXElement menuBar = AXBackend::axElement(ax, app, u"AXMenuBar"_s);
    if (!menuBar)
        throw ActionError(u"Tandrel couldn't reach Safari's menu bar."_s);
    for (const AXElement& barItem : AXBackend::axElements(ax, menuBar, u"AXChildren"_s)) {
        const AXElement menu = firstChild(ax, barItem);
        if (!menu)
            continue;
        for (const AXElement& item : AXBackend::axElements(ax, menu, u"AXChildren"_s)) {
            if (AXBackend::axString(ax, item, u"AXIdentifier"_s) == u"_NSMenuItemAutoFillIdentifier") {
                // Opens the menu that holds the item; pressAutoFillItem() presses the item itself
                // after a pause.
                ax.performAction(barItem, press);
                return { menu, item };
            }
        }
    }
    throw ActionError(u"Safari's Edit menu has no AutoFill item on this Mac (it needs macOS Sonoma or later)."_s);
}

// Looks for a window of at least 60 by 30 in the panel's process. One whose size can't be read is
// not counted.
bool hasPanelWindow(Accessibility& ax, qint64 pid)
{
    const AXElement app = applicationOf(ax, pid, panelTimeout);
    for (const AXElement& window : AXBackend::axElements(ax, app, u"AXWindows"_s)) {
        const Accessibility::Answer size = ax.copyAttribute(window, u"AXSize"_s);
        const QSizeF* value = size.error == Accessibility::success ? std::get_if<QSizeF>(&size.value.value) : nullptr;
        if (value && value->width() >= panelWidth && value->height() >= panelHeight)
            return true;
    }
    return false;
}

bool hasSafariSheet(Accessibility& ax, qint64 pid)
{
    const AXElement app = applicationOf(ax, pid, safariTimeout);
    AXElement window = AXBackend::axElement(ax, app, u"AXFocusedWindow"_s);
    // Without a focused window the first listed one is examined instead, and with no window at all
    // there can be no sheet.
    if (!window) {
        const std::vector<AXElement> windows = AXBackend::axElements(ax, app, u"AXWindows"_s);
        if (windows.empty())
            return false;
        window = windows.front();
    }
    // Only direct children of the window are examined, not the whole tree below it.
    for (const AXElement& child : AXBackend::axElements(ax, window, u"AXChildren"_s)) {
        if (roleOf(ax, child) == u"AXSheet")
            return true;
    }
    return false;
}

} // namespace

const QString AXSafariSheets::safariBundleId = u"com.apple.Safari"_s;
const QString AXSafariSheets::panelBundleId = u"com.apple.AutoFillPanelService"_s;

AXSafariSheets::AXSafariSheets(std::shared_ptr<Accessibility> accessibility, std::shared_ptr<Workspace> workspace, Sleep sleep,
    Clock now)
    : m_accessibility(std::move(accessibility))
    , m_workspace(std::move(workspace))
    , m_sleep(std::move(sleep))
    , m_now(std::move(now))
{
}

QCoro::Task<void> AXSafariSheets::realSleep(double seconds)
{
    // The conversion cuts off fractions of a millisecond: 0.25 seconds becomes 250.
    co_await Async::sleep(std::chrono::milliseconds(qint64(seconds * 1000)));
}

double AXSafariSheets::realClock()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000;
}

bool AXSafariSheets::isTrusted() const
{
    return m_workspace->isTrusted();
}

std::optional<qint64> AXSafariSheets::runningPid(const QString& bundleId) const
{
    for (const Workspace::App& app : m_workspace->runningApps()) {
        if (app.bundleId == bundleId)
            return app.pid;
    }
    return std::nullopt;
}

QCoro::Task<QString> AXSafariSheets::pressInPage(ScreenPoint at, QString origin, SafariPressTarget target)
{
    const std::optional<qint64> pid = runningPid(safariBundleId);
    if (!pid)
        throw ActionError(u"Safari isn't open on this Mac."_s);
    // The lambda captures a shared pointer and copies of the values, so the work on the other
    // thread doesn't depend on this object's members.
    QCoro::Task<QString> pressing = Async::onWorker([ax = m_accessibility, pid = *pid, at, origin, target] {
        const AXElement app = applicationOf(*ax, pid, safariTimeout);
        // The platform takes the point in single precision.
        const AXElement found = ax->elementAtPoint(app, QPointF(float(at.x), float(at.y)));
        if (!found)
            throw ActionError(u"Tandrel couldn't find that spot in Safari's window. Make sure the Safari window is visible and not covered."_s);
        const AXElement element = pressedElement(*ax, found, target);
        // The hit is judged after the climb to the button, on the element that will really be
        // pressed. The refusal must come before any focus or press, since those can't be taken
        // back.
        const SafariPageHit hit = hitOf(*ax, app, element);
        if (const std::optional<QString> refused = hit.refusal(origin, target))
            throw ActionError(*refused);
        if (target == SafariPressTarget::field) {
            ax->setAttribute(element, u"AXFocused"_s, AXValue { AXNumber { 1, true } });
            // A field that takes focus but not the press still has Safari's AutoFill in reach.
            ax->performAction(element, press);
        } else if (ax->performAction(element, press) != Accessibility::success) {
            throw ActionError(u"Safari didn't let Tandrel press that "_s + (hit.role == u"AXLink" ? u"link"_s : u"button"_s) + u'.');
        }
        return hit.role;
    });
    co_return co_await std::move(pressing);
}

// Works in three steps with pauses between them: open the menu that holds the AutoFill item, open
// its submenu, then press the entry with the wanted identifier. True means the entry was found
// enabled and a press was sent; whether a sheet appeared is for sheetShown() to tell.
QCoro::Task<bool> AXSafariSheets::pressAutoFillItem(QString identifier)
{
    const std::optional<qint64> pid = runningPid(safariBundleId);
    if (!pid)
        throw ActionError(u"Safari isn't open on this Mac."_s);
    const std::shared_ptr<Accessibility> ax = m_accessibility;
    QCoro::Task<AutoFillItem> finding = Async::onWorker([ax, pid = *pid] { return findAutoFillItem(*ax, applicationOf(*ax, pid, safariTimeout)); });
    const AutoFillItem autoFill = co_await std::move(finding);
    // Gives Safari time to show the opened menu before the item in it is pressed.
    QCoro::Task<void> opening = m_sleep(menuPause);
    co_await std::move(opening);
    QCoro::Task<int> submenu = Async::onWorker([ax, autoFill] { return ax->performAction(autoFill.item, press); });
    co_await std::move(submenu);
    QCoro::Task<void> showing = m_sleep(menuPause);
    co_await std::move(showing);
    QCoro::Task<bool> pressing = Async::onWorker([ax, autoFill, identifier] {
        // The submenu is read only now, after the press that opens it and the second pause.
        // Without a submenu the list is empty and the code goes on to close the menu.
        const AXElement submenu = firstChild(*ax, autoFill.item);
        const std::vector<AXElement> items = submenu ? AXBackend::axElements(*ax, submenu, u"AXChildren"_s) : std::vector<AXElement> {};
        for (const AXElement& item : items) {
            if (AXBackend::axString(*ax, item, u"AXIdentifier"_s) != identifier)
                continue;
            // An entry that is not reported as enabled ends the search, so the menu is cancelled
            // and the answer is false.
            if (AXBackend::axBool(*ax, item, u"AXEnabled"_s) != true)
                break;
            ax->performAction(item, press);
            return true;
        }
        // The menu this opened must not stay open over Safari.
        ax->performAction(autoFill.menu, u"AXCancel"_s);
        return false;
    });
    co_return co_await std::move(pressing);
}

QCoro::Task<bool> AXSafariSheets::probe(SafariAutoFillKind kind)
{
    // The kinds with a menu item show the AutoFill panel; the others a sheet on Safari's window.
    const bool panel = SafariAutoFill::menuIdentifier(kind).has_value();
    const std::optional<qint64> pid = runningPid(panel ? panelBundleId : safariBundleId);
    // A process that isn't running counts as nothing shown, not as an error, so a panel service
    // that starts late is found by a later look.
    if (!pid)
        co_return false;
    QCoro::Task<bool> looking = Async::onWorker([ax = m_accessibility, pid = *pid, panel] {
        return panel ? hasPanelWindow(*ax, pid) : hasSafariSheet(*ax, pid);
    });
    co_return co_await std::move(looking);
}

QCoro::Task<bool> AXSafariSheets::sheetShown(SafariAutoFillKind kind, double within)
{
    const double deadline = m_now() + within;
    while (true) {
        // Catching inside the loop lets the next round try again, where an exception that escaped
        // would end the whole wait.
        try {
            QCoro::Task<bool> probing = probe(kind);
            if (co_await std::move(probing))
                co_return true;
        } catch (const std::exception&) {
            // A failed look is a sheet not seen.
        }
        QCoro::Task<void> pausing = m_sleep(probePause);
        co_await std::move(pausing);
        if (m_now() >= deadline)
            co_return false;
    }
}

} // namespace tandrel
