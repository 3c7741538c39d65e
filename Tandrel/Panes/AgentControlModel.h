#pragma once

#include "DeviceBridge/Cloud/AgentControlStatus.h"
#include "Tandrel/Windows/AppEnvironment.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <optional>

namespace tandrel {

// The agent-control pane's state: the account's setting as last loaded or saved, the limit in the
// stepper, whether a save is under way and the last failure's sentence, over the bridge's loads and
// saves; and this Mac's pause, over the app model. Its loads and saves run through QCoro::connect, so
// a pane discarded while one runs is never touched when it ends.
class AgentControlModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    // "notConnected", "error", "loading" or "form", decided in that order.
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(int hourlyLimit READ hourlyLimit NOTIFY changed)
    Q_PROPERTY(int usedThisHour READ usedThisHour NOTIFY changed)
    Q_PROPERTY(int limit READ limit NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // Empty for none.
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    // "Save" shows while the stepper differs from the account's limit.
    Q_PROPERTY(bool limitChanged READ limitChanged NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    // The gate's own hourly limit on this Mac, not the account's.
    Q_PROPERTY(int macHourlyLimit READ macHourlyLimit CONSTANT)
public:
    using Load = std::function<QCoro::Task<AgentControlStatus>()>;
    using Save = std::function<QCoro::Task<AgentControlStatus>(std::optional<bool>, std::optional<qint64>)>;
    // What the model needs of the bridge and the app model; a test hands in its own.
    struct Parts {
        std::function<bool()> isPaired;
        Load load;
        Save save;
        std::function<bool()> isPaused;
        std::function<void(bool)> setPaused;
        QString appName;
    };

    explicit AgentControlModel(QObject* parent = nullptr);
    AgentControlModel(Parts parts, QObject* parent = nullptr);

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);

    QString view() const;
    const std::optional<AgentControlStatus>& setting() const { return m_setting; }
    bool enabled() const { return m_setting && m_setting->enabled; }
    int hourlyLimit() const { return m_setting ? int(m_setting->hourlyLimit) : 0; }
    int usedThisHour() const { return m_setting ? int(m_setting->usedThisHour) : 0; }
    int limit() const { return m_limit; }
    bool saving() const { return m_saving; }
    const std::optional<QString>& error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool limitChanged() const { return m_setting && m_limit != m_setting->hourlyLimit; }
    bool paused() const;
    static int macHourlyLimit();

    // Loads the account's setting when this Mac is paired.
    Q_INVOKABLE void load();
    // Starts a save unless one is under way.
    void beginSave(std::optional<bool> enabled, std::optional<qint64> hourlyLimit);
    // The account switch: on sends the stepper's limit along, off sends none.
    Q_INVOKABLE void setAccountSwitch(bool on);
    // "Save": the stepper's limit alone.
    Q_INVOKABLE void saveLimit();
    // The stepper: by 1 below 20 and by 10 from 20 on, worked out from the value at each press,
    // within 1…300.
    Q_INVOKABLE void stepUp();
    Q_INVOKABLE void stepDown();
    Q_INVOKABLE void setPaused(bool paused);

signals:
    void environmentChanged();
    void changed();
    void pausedChanged();

private:
    struct Outcome {
        std::optional<AgentControlStatus> status;
        std::exception_ptr failure;
    };
    static QCoro::Task<Outcome> attempt(QCoro::Task<AgentControlStatus> call);
    void save(std::optional<bool> enabled, std::optional<qint64> hourlyLimit);
    void adopt(const AgentControlStatus& status);
    void fail(const std::exception_ptr& failure);
    void setLimit(qint64 limit);

    QPointer<AppEnvironment> m_environment;
    QMetaObject::Connection m_pairing;
    QMetaObject::Connection m_pausing;
    Parts m_parts;
    std::optional<AgentControlStatus> m_setting;
    int m_limit = 60;
    bool m_saving = false;
    std::optional<QString> m_error;
    // Rises with every successful save; a load that started before it is stale when it ends.
    int m_saves = 0;
};

} // namespace tandrel
