#pragma once

#include "MacKit/Companion/CompanionConnection.h"
#include "MacKit/Companion/CompanionCredentials.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tandrel {

// The remote control over a paired Apple TV's Companion connection: opening it verifies the pairing
// and starts a remote-control session; each operation then waits for every answer it asks for.
class AppleTVRemote {
public:
    // In this order: a button's code is its position plus one.
    enum class Button {
        up, down, left, right, menu, select, home, volumeUp, volumeDown, siri, screensaver, sleep, wake,
        playPause, channelUp, channelDown, guide, pageUp, pageDown,
    };
    static const QList<Button>& allButtons();
    static QString rawValue(Button button);
    static qint64 code(Button button) { return qint64(button) + 1; }
    // Exactly the raw texts, case-sensitive.
    static std::optional<Button> buttonFromRaw(const QString& raw);

    enum class Media : qint64 { play = 1, pause = 2, next = 3, previous = 4 };
    static std::optional<Media> mediaFromRaw(qint64 raw);

    enum class Power { asleep, screensaver, awake, idle, unknown };
    static QString rawValue(Power power);

    struct App {
        QString bundleID;
        QString name;
        bool operator==(const App&) const = default;
    };

    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    // On a precise timer of the event loop.
    static QCoro::Task<void> sleepOnEventLoop(std::chrono::milliseconds duration);

    // Runs pair-verify, then the session's opening requests. A failure leaves the connection open
    // for the caller to close. hold is the wait between pressing and releasing a held button.
    static QCoro::Task<AppleTVRemote> open(std::shared_ptr<CompanionConnection> connection,
        CompanionCredentials credentials, QString name, Sleep hold = sleepOnEventLoop);

    const std::shared_ptr<CompanionConnection>& connection() const { return m_connection; }
    // Closes the transport; nothing is sent.
    void close();

    // A text with ":" is opened as a link, any other as a bundle identifier.
    QCoro::Task<void> launch(QString target);
    // Sorted by name, ignoring case, in the person's locale.
    QCoro::Task<QList<App>> apps();
    QCoro::Task<void> press(Button button, bool hold);
    QCoro::Task<void> media(Media command);
    QCoro::Task<Power> power();

private:
    AppleTVRemote(std::shared_ptr<CompanionConnection> connection, Sleep hold);

    std::shared_ptr<CompanionConnection> m_connection;
    Sleep m_hold;
};

} // namespace tandrel
