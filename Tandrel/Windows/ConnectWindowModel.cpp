/*
 * Drives the connect window from a request's id to its result. load(), approve() and decline()
 * start asynchronous steps of the ConnectFlow and raise busy; show() takes in the outcome, lowers
 * busy and sets the phase and the notice. QML reads the result through getters that share the one
 * changed signal, so state is set first and announced after.
 */
#include "Tandrel/Windows/ConnectWindowModel.h"

#include "Tandrel/App/AppModel.h"
#include "Tandrel/Connect/ConnectFlow.h"
#include "Tandrel/Kit/ThisMacName.h"

#include <QCoro/QCoroTask>

namespace tandrel {

void ConnectWindowModel::setEnvironment(AppEnvironment* environment)
{
    if (environment == m_environment)
        return;
    // The old flow must be let go first, or its links would still load requests here.
    disconnect(m_following);
    m_environment = environment;
    emit environmentChanged();
    if (!m_environment)
        return;
    ConnectFlow& flow = m_environment->model().connectFlow();
    m_following = connect(&flow, &ConnectFlow::requested, this, [this](const QString& id) {
        // The link that opened this window may be announced to it as well.
        if (id != m_id || m_phase != QStringLiteral("loading"))
            load(id);
    });
    // A request announced before the connection above was made would be missed, so the flow's
    // current one is loaded too.
    load(flow.requestID());
}

QString ConnectWindowModel::client() const
{
    return m_request ? m_request->clientName : QString();
}

QStringList ConnectWindowModel::scopes() const
{
    return m_request ? m_request->scopes : QStringList();
}

QVariant ConnectWindowModel::match() const
{
    // A match such as "42" gives 42; "4x" or no request leaves whole false and gives an invalid
    // QVariant, which QML sees as undefined.
    bool whole = false;
    const int number = m_request ? m_request->match.toInt(&whole) : 0;
    return whole ? QVariant(number) : QVariant();
}

QVariant ConnectWindowModel::origin() const
{
    return m_request && m_request->origin ? QVariant(*m_request->origin) : QVariant();
}

bool ConnectWindowModel::deviceOnly() const
{
    return m_deviceOnly;
}

QString ConnectWindowModel::deviceName() const
{
    return m_deviceName;
}

void ConnectWindowModel::load(const QString& id)
{
    if (id.isEmpty()) {
        ConnectOutcome nothing;
        nothing.outcome = ConnectOutcome::Case::gone;
        show(nothing);
        return;
    }
    m_id = id;
    m_phase = QStringLiteral("loading");
    m_request.reset();
    m_notice.clear();
    // Holds approve() and decline() back until the request has arrived.
    m_busy = true;
    emit changed();
    QCoro::connect(m_environment->model().connectFlow().load(id), this, [this, id](const ConnectOutcome& outcome) {
        // A later link's request replaced this one.
        if (id == m_id)
            show(outcome);
    });
}

void ConnectWindowModel::approve()
{
    // A second press during a running step ends here, so one request isn't answered twice at once.
    if (m_busy || !m_request || !m_environment)
        return;
    m_busy = true;
    m_notice.clear();
    emit changed();
    QCoro::connect(m_environment->model().connectFlow().approve(m_id, *m_request), this,
        [this](const ConnectOutcome& outcome) { show(outcome); });
}

void ConnectWindowModel::decline()
{
    if (m_busy || !m_request || !m_environment)
        return;
    m_busy = true;
    m_notice.clear();
    emit changed();
    QCoro::connect(m_environment->model().connectFlow().decline(m_id, *m_request), this,
        [this](const ConnectOutcome& outcome) { show(outcome); });
}

void ConnectWindowModel::show(const ConnectOutcome& outcome)
{
    m_busy = false;
    switch (outcome.outcome) {
    case ConnectOutcome::Case::waiting:
        m_phase = QStringLiteral("waiting");
        m_request = outcome.request;
        m_account = outcome.account;
        break;
    case ConnectOutcome::Case::gone:
        m_phase = QStringLiteral("gone");
        m_notice = QStringLiteral("This request is no longer waiting. Ask your AI agent to connect again.");
        break;
    case ConnectOutcome::Case::failed:
        // With a request present the phase stays, so a failed approval keeps the sheet and adds
        // the notice; without one the load itself failed.
        if (!m_request)
            m_phase = QStringLiteral("failed");
        m_notice = outcome.text;
        break;
    case ConnectOutcome::Case::cancelled:
        if (!m_request)
            m_phase = QStringLiteral("failed");
        break;
    case ConnectOutcome::Case::connected:
        m_phase = QStringLiteral("connected");
        m_deviceOnly = outcome.approval && outcome.approval->deviceOnly;
        m_deviceName = m_environment ? thisMacName(m_environment->model().defaults()) : QString();
        break;
    case ConnectOutcome::Case::declined:
        // finished comes last and the method returns at once, since a listener may close the
        // window and destroy this model.
        emit changed();
        emit finished();
        return;
    }
    emit changed();
}

} // namespace tandrel
