#pragma once

#include "DeviceBridge/Async/CancellationToken.h"
#include "MacKit/Actions/AutomationPermission.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace tandrel {

class ActivityLog;
class AppleTVNetwork;
class AXBackend;
class Defaults;
class Workspace;

// Where this Mac stands with the macOS permissions the app asks for itself: Accessibility, Local
// Network (whose answer the app never reads: it only knows it asked) and Automation of the media
// apps. One state each, recomputed on demand. Main thread only; a state notifies only when it
// changes.
class MacPermissions : public QObject {
    Q_OBJECT
    Q_PROPERTY(State accessibility READ accessibility NOTIFY accessibilityChanged)
    Q_PROPERTY(State localNetwork READ localNetwork NOTIFY localNetworkChanged)
    Q_PROPERTY(State automation READ automation NOTIFY automationChanged)
    // After an Automation request, what could not be asked: the media apps that are not on this Mac
    // and those the system gave no answer for; empty otherwise.
    Q_PROPERTY(QString automationNote READ automationNote NOTIFY automationNoteChanged)
public:
    enum class State { notAsked, asking, allowed, denied, asked };
    Q_ENUM(State)

    // The Automation answer for a bundle identifier, letting macOS prompt when ask is set. It blocks
    // while the prompt waits for the person, so it is called off the main thread then.
    using Status = std::function<AutomationPermission::State(const QString& bundleId, bool ask)>;
    // A wait on the continuous clock; false when cancelled first.
    using Sleep = std::function<QCoro::Task<bool>(std::chrono::milliseconds, CancellationToken)>;

    struct Parts {
        // Accessibility trust and its request.
        std::shared_ptr<AXBackend> accessibility;
        // Finds, launches and quits the media apps.
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<Defaults> defaults;
        // Browsing it makes macOS ask about the local network.
        std::shared_ptr<AppleTVNetwork> network;
        // By default AutomationPermission::status.
        Status status;
        // By default the event loop's.
        Sleep sleep;
        QString appName;
    };

    static inline const QString localNetworkAskedKey = QStringLiteral("permissions.localNetworkAsked");
    static inline const QString automationAllowedKey = QStringLiteral("permissions.automationAllowed");
    // A media app launched to be asked gets this long to be ready for Apple events.
    static constexpr std::chrono::milliseconds launchSettles { 2000 };
    static constexpr double browseSeconds = 1;

    explicit MacPermissions(Parts parts, QObject* parent = nullptr);

    State accessibility() const { return m_accessibility; }
    State localNetwork() const { return m_localNetwork; }
    State automation() const { return m_automation; }
    const QString& automationNote() const { return m_automationNote; }
    const Sleep& sleep() const { return m_parts.sleep; }

    // Recomputes the states. A request under way keeps Automation at asking.
    void refresh();
    // Shows macOS's Accessibility prompt; the state turns allowed on a later refresh once trusted.
    void askAccessibility();
    // Browses the local network once, so that macOS asks; ends in asked whatever the person answered.
    QCoro::Task<void> askLocalNetwork();
    // Asks for Automation of each media app in turn, starting one that is not running hidden for the
    // question and quitting it after; each refusal goes to the log.
    QCoro::Task<void> requestAutomation(ActivityLog& log);
    // The Automation state from the apps' current answers; an app that is not running counts as its
    // last definite answer.
    State checkAutomation(bool ask);

    // The rows of the apps whose Automation counts: the media apps, in order.
    static std::vector<AutomationPermission::App> mediaApps();
    static QString refusalText(const AutomationPermission::App& app, const QString& appName);
    // The note for the apps not on this Mac and the apps the system gave no answer for, by name.
    static QString unaskedText(const QStringList& missing, const QStringList& unanswered);

signals:
    void accessibilityChanged();
    void localNetworkChanged();
    void automationChanged();
    void automationNoteChanged();

private:
    void setAccessibility(State state);
    void setLocalNetwork(State state);
    void setAutomation(State state);
    void setAutomationNote(const QString& note);

    Parts m_parts;
    State m_accessibility = State::notAsked;
    State m_localNetwork = State::notAsked;
    State m_automation = State::notAsked;
    QString m_automationNote;
};

// AutomationPermission's answer with ask set, on a worker, so the main thread goes on while macOS's
// prompt waits for the person.
QCoro::Task<AutomationPermission::State> askAutomationPermission(MacPermissions::Status status, QString bundleId);

} // namespace tandrel
