#pragma once

#include "MacKit/Home/AppleHomeRow.h"
#include "Platform/Defaults.h"
#include "Platform/UrlOpener.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tandrel {

class ActivityLog;
class BridgeGlue;
class HelperLink;

// The Mac's Apple Home switch. Turning it on hands Apple Home to the helper program: the Mac says
// hello, the helper answers with a link carrying its nonce, the Mac asks the service for a pair
// code for it and opens the helper's pair link with the code. Turning it off tells the helper to
// stop. Only "home.helper.on" survives a restart. Lives on the main thread.
class HomeHelperSwitch : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOn READ isOn NOTIFY isOnChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY isOnChanged)
public:
    static constexpr auto defaultsKey = "home.helper.on";
    static inline const QString unavailableText = QStringLiteral("Apple Home isn't available on this Mac yet.");
    static inline const QString notAddedText
        = QStringLiteral("Apple Home wasn't added to this Mac. Turn this on again to try once more.");
    static inline const QString didNotStartText
        = QStringLiteral("Apple Home didn't start. Turn this on again to try once more.");

    static constexpr std::chrono::seconds installWait { 600 };
    static constexpr std::chrono::seconds installCheckEvery { 3 };
    static constexpr std::chrono::seconds answerWithin { 60 };

    // A monotonic clock and sleeps on it; tests move the clock themselves.
    struct Timing {
        std::function<std::chrono::milliseconds()> now;
        std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep;
    };
    // The steady clock, and sleeps on precise timers.
    static Timing systemTiming();

    // `getPage` is where the person gets the helper; none when this build names no such page.
    HomeHelperSwitch(std::shared_ptr<UrlOpener> opener, std::shared_ptr<Defaults> defaults,
        std::optional<QUrl> getPage, Timing timing = systemTiming(), QObject* parent = nullptr);

    bool isOn() const { return m_isOn; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    QString lastErrorText() const { return m_lastError.value_or(QString()); }
    bool working() const { return m_working; }
    // When the Mac last said hello, on the switch's clock.
    const std::optional<std::chrono::milliseconds>& askedAt() const { return m_askedAt; }

    AppleHomeRow::State rowState() const;
    // Whether the row is offered: the switch is on, the helper is installed, or it can be got.
    bool isAvailable() const;
    // The helper counts as installed only when its own desktop entry takes its links: another
    // program claiming the scheme would be handed the one-time pair code.
    bool isInstalled() const;

    QCoro::Task<void> setOn(bool on, ActivityLog& log);
    // Takes the helper's answer to hello; any other URL is left alone.
    QCoro::Task<void> handleLink(QUrl url, BridgeGlue& bridge, ActivityLog& log);

signals:
    void isOnChanged();
    void lastErrorChanged();
    void workingChanged();

private:
    QCoro::Task<bool> waitForInstall(int attempt);
    void handOff(ActivityLog& log);
    static QCoro::Task<void> watch(QPointer<HomeHelperSwitch> self, std::chrono::milliseconds mark,
        QPointer<ActivityLog> log, std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep);
    // In the background, and only to the helper itself; false when it did not open.
    bool openHelper(const HelperLink& link);
    void save(bool on);
    void setLastError(const std::optional<QString>& text);
    void setWorking(bool working);

    std::shared_ptr<UrlOpener> m_opener;
    std::shared_ptr<Defaults> m_defaults;
    std::optional<QUrl> m_getPage;
    Timing m_timing;
    bool m_isOn = false;
    std::optional<QString> m_lastError;
    bool m_working = false;
    std::optional<std::chrono::milliseconds> m_askedAt;
    int m_attempt = 0;
};

} // namespace tandrel
