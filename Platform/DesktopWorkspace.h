#pragma once

#include "Platform/Accessibility.h"
#include "Platform/ScreenCapture.h"
#include "Platform/Workspace.h"

#include <QJsonObject>

#include <map>
#include <memory>
#include <mutex>

namespace tandrel {

class DesktopElement;

// The simulated desktop, its workspace and its Accessibility: "desktop.json" in the platform data
// folder, read once when it is built. Without the file no app runs and the process is trusted; a file
// that does not read is reported on standard error and counts as none. Quitting and acting change
// only the desktop in memory.
//
//   {"trusted": true, "frontmost": 12 or null, "idleSeconds": 3600, "scale": 2, "screenRecording": true,
//    "globalDefaults": {"AppleInterfaceStyle": "Dark"},
//    "apps": [{"pid": 12, "name": "Notes", "bundleId": "com.example.Notes",
//              "activationPolicy": "regular" | "accessory" | "prohibited",
//              "onQuit": "quits" | "staysOpen" | "refuses",
//              "windows": [element, ...], "menus": [element, ...], "menuBar": element}]}
//
// The elements are DesktopElement's. What acting does:
// - Setting an attribute stores it; "AXFocused" true clears it on the app's other elements, windows
//   aside.
// - "AXPress" toggles an "AXCheckBox" between 0 and 1, sets an "AXRadioButton" to 1 and its sibling
//   buttons to 0, and closes the open menu it sits in; "AXIncrement" and "AXDecrement" step a number
//   by 1 within "AXMinValue" and "AXMaxValue"; "AXPick" sets "AXSelected"; "AXShowMenu" opens the
//   element's "menu" and "AXCancel" on an open menu closes it.
// - An action the element does not list answers actionUnsupported; an "errors" entry answers its
//   number instead of reading, setting or acting.
// - Then the element's "on" effects for the action or attribute run in order.
// - An element an effect removed, and every element of an app that quit, answers invalidElement.
// requestTrust only counts the requests: trust changes as the person changes it (setTrusted). An app
// launched hidden runs with the bundle's identifier and its folder's name, no windows, behind the
// frontmost app.
// Screen capture shares the windows on screen with their "AXPosition", "AXSize" and "AXTitle" and the
// window keys of DesktopElement, at "scale" pixels a point, while "screenRecording" allows it.
class DesktopWorkspace : public Workspace, public Accessibility, public ScreenCapture {
public:
    static const QString fileName;

    // The platform data folder places the system's app folders; `home` holds the person's own.
    DesktopWorkspace(const QString& dataFolder, const QString& home);
    // The platform data folder and the home folder of this process.
    static std::shared_ptr<DesktopWorkspace> ofThisProcess();

    std::vector<App> runningApps() const override;
    std::optional<qint64> frontmostPid() const override;
    bool terminate(qint64 pid) override;
    bool isTrusted() const override;
    void requestTrust() override;
    std::optional<QString> globalDefault(const QString& key) const override;
    QStringList applicationFolders() const override;
    std::optional<QString> applicationPath(const QString& bundleId) const override;
    std::optional<qint64> launch(const QString& bundlePath) override;
    std::optional<qint64> launchHidden(const QString& bundlePath) override;

    AXElement application(qint64 pid) override;
    Answer copyAttribute(const AXElement& element, const QString& attribute) override;
    int setAttribute(const AXElement& element, const QString& attribute, const AXValue& value) override;
    ActionNames actionNames(const AXElement& element) override;
    int performAction(const AXElement& element, const QString& action) override;
    AXElement elementAtPoint(const AXElement& application, QPointF point) override;
    void setMessagingTimeout(const AXElement& element, double seconds) override;
    double inputIdleSeconds() override;

    bool isAllowed() override;
    std::vector<Window> shareableWindows() override;
    double scale(const Window& window) override;
    QImage picture(const Window& window, QSize size) override;

    // The person granting or withdrawing trust in the system's settings.
    void setTrusted(bool trusted);
    int trustRequests() const;

    // The time-out last set on the element; none when none was.
    std::optional<double> messagingTimeout(const AXElement& element) const;

    // What an app does when asked to quit.
    enum class OnQuit { quits, staysOpen, refuses };

private:
    struct Running {
        App app;
        OnQuit onQuit = OnQuit::quits;
        // Holds the windows and the menu bar as its children; the open menus draw above them.
        std::shared_ptr<DesktopElement> element;
        std::vector<std::shared_ptr<DesktopElement>> openMenus;
    };
    struct Desktop;

    static Desktop read(const QString& path);
    static Running readApp(const QJsonObject& object, const QString& where);
    static void checkLaunches(Running& running);

    // Under the lock.
    Running* runningApp(qint64 pid);
    // A launched app at the end of the running list, not in front; its process id.
    qint64 startLocked(const QString& bundlePath, const QString& bundleId);
    std::shared_ptr<DesktopElement> live(const AXElement& element);
    void quit(qint64 pid);
    void store(DesktopElement& element, const QString& attribute, const AXValue& value);
    void act(DesktopElement& element, const QString& action);
    void runEffects(DesktopElement& element, const QString& trigger);
    std::shared_ptr<DesktopElement> findById(const QString& id);
    void detach(DesktopElement& element);
    AXValue derived(DesktopElement& element, const QString& attribute, bool& found);

    QStringList m_folders;
    bool m_trusted = true;
    int m_trustRequests = 0;
    double m_idleSeconds = 3600;
    double m_scale = 2;
    bool m_screenRecording = true;
    std::map<QString, QString> m_globalDefaults;
    // One lock for the whole desktop: the running list and every element tree, which a quit, a
    // launch or an act may change from any job.
    mutable std::mutex m_lock;
    std::optional<qint64> m_frontmost;
    std::vector<Running> m_running;
};

} // namespace tandrel
