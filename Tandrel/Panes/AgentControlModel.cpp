/*
 * Keeps the account's setting apart from the stepper's limit, so a step stays local until a save
 * sends it. Loads and saves both pass through attempt(), which turns an exception into an Outcome,
 * and end in adopt() or fail(). Setting an environment wires the callbacks and signals but starts
 * no load; one starts when pairing changes or load() is called.
 */
#include "Tandrel/Panes/AgentControlModel.h"

#include "MacBridge/Gate/AgentControlGate.h"
#include "Tandrel/App/AppModel.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Texts/UserMessage.h"

#include <QCoro/QCoroCore>

#include <algorithm>

namespace tandrel {

namespace {

// The step depends on the value before the press: 19 goes up to 20 and then to 30, while 20 goes
// down to 10 and then to 9.
qint64 stepFrom(qint64 limit)
{
    return limit < 20 ? 1 : 10;
}

} // namespace

AgentControlModel::AgentControlModel(QObject* parent)
    : QObject(parent)
{
}

AgentControlModel::AgentControlModel(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
}

void AgentControlModel::setEnvironment(AppEnvironment* environment)
{
    if (environment == m_environment)
        return;
    // The old connections go first, or the previous bridge would still start loads here.
    // Disconnecting an empty connection does nothing.
    disconnect(m_pairing);
    disconnect(m_pausing);
    m_environment = environment;
    if (environment) {
        AppModel& model = environment->model();
        // The bridge lives as long as the model, which outlives every window.
        BridgeGlue* bridge = &model.bridge();
        m_parts = Parts {
            [bridge] { return bridge->isPaired(); },
            [bridge] { return bridge->loadAgentControl(); },
            [bridge](std::optional<bool> enabled, std::optional<qint64> limit) { return bridge->setAgentControl(enabled, limit); },
            [&model] { return model.isPaused(); },
            [&model](bool paused) { model.setPaused(paused); },
            model.appName(),
        };
        m_pairing = connect(bridge, &BridgeGlue::pairedChanged, this, [this] {
            emit changed();
            load();
        });
        m_pausing = connect(&model, &AppModel::pauseRevisionChanged, this, &AgentControlModel::pausedChanged);
    }
    emit environmentChanged();
    emit changed();
    emit pausedChanged();
}

QString AgentControlModel::view() const
{
    // Calling an empty std::function throws, so each callback is tested before it is used.
    if (!m_parts.isPaired || !m_parts.isPaired())
        return QStringLiteral("notConnected");
    // A failure takes over the view only while no setting is held; after a first success the form
    // stays and the error shows beside it.
    if (!m_setting)
        return m_error ? QStringLiteral("error") : QStringLiteral("loading");
    return QStringLiteral("form");
}

bool AgentControlModel::paused() const
{
    return m_parts.isPaused && m_parts.isPaused();
}

int AgentControlModel::macHourlyLimit()
{
    return AgentControlGate::hourlyLimit;
}

QCoro::Task<AgentControlModel::Outcome> AgentControlModel::attempt(QCoro::Task<AgentControlStatus> call)
{
    try {
        co_return Outcome { co_await std::move(call), nullptr };
    } catch (...) {
        co_return Outcome { std::nullopt, std::current_exception() };
    }
}

void AgentControlModel::load()
{
    if (!m_parts.isPaired || !m_parts.isPaired() || !m_parts.load)
        return;
    // Taken before the load starts: if it is 0 here and a save raises it to 1 meanwhile, the
    // load's result is dropped, a failure included.
    const int savesBefore = m_saves;
    QCoro::connect(attempt(m_parts.load()), this, [this, savesBefore](const Outcome& outcome) {
        // A save that succeeded meanwhile holds the newer state.
        if (m_saves != savesBefore)
            return;
        if (outcome.status)
            adopt(*outcome.status);
        else
            fail(outcome.failure);
    });
}

void AgentControlModel::beginSave(std::optional<bool> enabled, std::optional<qint64> hourlyLimit)
{
    if (m_saving || !m_parts.save)
        return;
    m_saving = true;
    emit changed();
    save(enabled, hourlyLimit);
}

void AgentControlModel::save(std::optional<bool> enabled, std::optional<qint64> hourlyLimit)
{
    QCoro::connect(attempt(m_parts.save(enabled, hourlyLimit)), this, [this](const Outcome& outcome) {
        if (outcome.status) {
            // Counted only on success, so a failed save does not discard a load still running.
            ++m_saves;
            adopt(*outcome.status);
        } else {
            fail(outcome.failure);
        }
        m_saving = false;
        emit changed();
    });
}

void AgentControlModel::setAccountSwitch(bool on)
{
    beginSave(on, on ? std::optional<qint64>(m_limit) : std::nullopt);
}

void AgentControlModel::saveLimit()
{
    beginSave(std::nullopt, m_limit);
}

void AgentControlModel::stepUp()
{
    setLimit(m_limit + stepFrom(m_limit));
}

void AgentControlModel::stepDown()
{
    setLimit(m_limit - stepFrom(m_limit));
}

void AgentControlModel::setPaused(bool paused)
{
    if (m_parts.setPaused)
        m_parts.setPaused(paused);
}

void AgentControlModel::adopt(const AgentControlStatus& status)
{
    // The stepper takes over the account's limit, so a step not yet saved is lost when a load or
    // save succeeds.
    m_setting = status;
    m_limit = int(status.hourlyLimit);
    m_error.reset();
    emit changed();
}

void AgentControlModel::fail(const std::exception_ptr& failure)
{
    // m_setting and m_limit stay as they were, so the user can try the same save again.
    m_error = userMessage(failure, m_parts.appName);
    emit changed();
}

void AgentControlModel::setLimit(qint64 limit)
{
    // Clamped while still 64 bits wide, then narrowed: 295 steps up to 305 and is held at 300.
    m_limit = int(std::clamp(limit, AgentControlStatus::limitRange.first, AgentControlStatus::limitRange.second));
    emit changed();
}

} // namespace tandrel
