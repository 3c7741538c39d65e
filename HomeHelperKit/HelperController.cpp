/*
 * Switches Apple Home on and off on this Mac and reports each change to one observer. Setup runs
 * in two links: hello() sends out a fresh nonce, and pair() accepts a code only while that nonce
 * is pending, then goes on to turnOn(). turnOn() and turnOff() tell the service first and then
 * start or stop the local link through startHome() and stopHome(). A pairing is a stored token
 * plus a saved confirmation. The controller may be destroyed while a task waits, so members are
 * used again only after a check.
 */
#include "HomeHelperKit/HelperController.h"

#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "HomeHelperKit/ErrorDescription.h"
#include "HomeHelperKit/HelperNonce.h"
#include "HomeHelperKit/MacAppLink.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

const QString HelperController::insecureText
    = u"Apple Home couldn't start securely on this Mac. Restart the Mac and turn “Apple Home” on again."_s;
const QString HelperController::fromTheSwitchText
    = u"Turn on “Apple Home” in Tandrel on this Mac. Apple Home sets up only from that switch."_s;
const QString HelperController::loginItemText
    = u"Apple Home can't start at login. Turn Tandrel on in System Settings > General > Login Items."_s;
const QString HelperController::somethingWrongText
    = u"Something went wrong. Turn “Apple Home” on again in Tandrel on this Mac."_s;

HelperController::HelperController(DeviceAPI api, std::shared_ptr<HelperHost> host,
    std::shared_ptr<HelperSettings> settings, std::shared_ptr<HelperLinkRunner> link, MakeNonce makeNonce, Clock now,
    QObject* parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_host(std::move(host))
    , m_settings(std::move(settings))
    , m_link(std::move(link))
    , m_makeNonce(std::move(makeNonce))
    , m_now(std::move(now))
{
    // Derives the first status from what is saved; nothing is started here.
    if (!isPaired())
        m_status = Status::notPaired();
    else
        m_status = m_settings->runsHome() ? Status::running() : Status::off();
}

void HelperController::observe(Observer observer)
{
    // A new observer replaces the former one and is told the current status at once, so it need
    // not wait for the next change.
    m_onStatus = std::move(observer);
    if (m_onStatus)
        m_onStatus(m_status);
}

QString HelperController::deviceName(const QString& name)
{
    const QString trimmed = name.trimmed();
    // The suffix is added after the cut, so a long name cannot push it out. "  Den  " becomes "Den
    // (Home)" and a blank name "Mac (Home)".
    const QString base = trimmed.isEmpty() ? u"Mac"_s : PerceivedText::prefix(trimmed, 48);
    return base + u" (Home)"_s;
}

bool HelperController::hasToken() const
{
    try {
        const std::optional<QString> token = m_api.tokens()->load();
        return token && !token->isEmpty();
    } catch (...) {
        return false; // an unreadable store holds no usable token
    }
}

bool HelperController::isPaired() const
{
    // A token alone is not enough: the confirmation is saved after the pairing call has returned.
    // A token left by a pairing cut short before that point counts as unpaired.
    return hasToken() && m_settings->confirmed();
}

void HelperController::deleteToken()
{
    try {
        m_api.tokens()->remove();
    } catch (...) {
        // The pairing counts as gone either way.
    }
}

void HelperController::dropUnconfirmedToken()
{
    // Leaves a confirmed pairing alone, so it can run at the start of any flow.
    if (!m_settings->confirmed() && hasToken())
        deleteToken();
}

void HelperController::forgetPairing()
{
    deleteToken();
    m_settings->setConfirmed(false);
    m_settings->setRunsHome(false);
}

void HelperController::setStatus(const Status& status)
{
    // Stored before the observer runs, so the member already holds the new status during the call.
    m_status = status;
    if (m_onStatus)
        m_onStatus(m_status);
}

QString HelperController::errorText(std::exception_ptr error)
{
    return errorDescription(error).value_or(somethingWrongText);
}

QCoro::Task<void> HelperController::launched()
{
    dropUnconfirmedToken();
    if (!isPaired()) {
        setStatus(Status::notPaired());
        co_return;
    }
    if (m_settings->runsHome()) {
        QCoro::Task<void> starting = startHome();
        co_await std::move(starting);
    } else
        setStatus(Status::off());
}

QCoro::Task<void> HelperController::handle(HelperLink link)
{
    // Each step a named task: GCC 12 destroys an awaited temporary twice when it throws.
    std::optional<QCoro::Task<void>> step;
    // The optional stays empty for links that need no waiting, and then nothing is awaited below.
    switch (link.kind()) {
    case HelperLink::Kind::hello:
        step.emplace(hello());
        break;
    case HelperLink::Kind::pair:
        step.emplace(pair(link.code()));
        break;
    case HelperLink::Kind::start:
        if (isPaired())
            step.emplace(turnOn());
        else
            setStatus(Status::notPaired());
        break;
    case HelperLink::Kind::stop:
        step.emplace(turnOff());
        break;
    case HelperLink::Kind::show:
        break; // the helper program's window, not the controller's business
    }
    if (step)
        co_await std::move(*step);
}

QCoro::Task<void> HelperController::hello()
{
    dropUnconfirmedToken();
    const std::optional<QString> nonce = m_makeNonce();
    if (!nonce || !HelperNonce::isValid(*nonce)) {
        setStatus(Status::failed(insecureText));
        co_return;
    }
    // Remembered before the link is opened, so an answer that comes back quickly finds it. A
    // second hello replaces the nonce of the first.
    m_nonce = Nonce { *nonce, m_now() };
    m_host->open(MacAppLink::ready(*nonce).url());
}

QCoro::Task<void> HelperController::pair(QString code)
{
    // One nonce serves one pair link, whatever comes of it.
    const std::optional<Nonce> nonce = std::exchange(m_nonce, std::nullopt);
    const double now = m_now();
    // The lifetime is multiplied by 1000 to match the clock's unit, and an age of exactly that
    // length still passes. A nonce dated after now, as when the clock was set back, does not.
    const bool fresh = nonce && nonce->at <= now && now - nonce->at <= HelperNonce::lifetime * 1000;
    if (!fresh) {
        // A late or repeated link leaves the status of a working pairing as it is.
        if (!isPaired())
            setStatus(Status::failed(fromTheSwitchText));
        co_return;
    }
    // With a pairing in place the code goes unused and the link just turns Apple Home on.
    if (isPaired()) {
        QCoro::Task<void> turning = turnOn();
        co_await std::move(turning);
        co_return;
    }
    dropUnconfirmedToken();

    // The guard and the copy of the API live in the coroutine, so they outlast the controller if
    // it goes away during the wait.
    const QPointer<HelperController> self(this);
    const DeviceAPI api = m_api;
    const QString name = deviceName(m_host->deviceName());
    std::exception_ptr failure;
    try {
        QCoro::Task<PairedDevice> pairing = api.pair(code, name, DevicePlatform::macos, nonce->value);
        co_await std::move(pairing);
    } catch (...) {
        failure = std::current_exception();
    }
    // This check comes before the failure is handled, because showing it already touches members.
    if (!self)
        co_return;
    if (failure) {
        setStatus(Status::failed(errorText(failure)));
        co_return;
    }
    // Must come before turnOn(), which gives up when isPaired() is false.
    m_settings->setConfirmed(true);
    QCoro::Task<void> turning = turnOn();
    co_await std::move(turning);
}

QCoro::Task<void> HelperController::turnOn()
{
    if (!isPaired()) {
        setStatus(Status::notPaired());
        co_return;
    }
    const QPointer<HelperController> self(this);
    const DeviceAPI api = m_api;
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> hub = api.setHubMode(true);
        co_await std::move(hub);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        // Saved only once the service has accepted, so a failed attempt leaves the former choice
        // in place.
        m_settings->setRunsHome(true);
        QCoro::Task<void> starting = startHome();
        co_await std::move(starting);
        co_return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const BridgeError& error) {
        // The service no longer knows this device, so the local pairing is dropped too. Other
        // failures keep it, and a later attempt needs no new code.
        if (error.kind() == BridgeError::Kind::notPaired) {
            forgetPairing();
            setStatus(Status::notPaired());
            co_return;
        }
    } catch (...) {
        // Any other failure is shown with its own text below.
    }
    setStatus(Status::failed(errorText(failure)));
}

QCoro::Task<void> HelperController::startHome()
{
    std::optional<QString> problem;
    try {
        m_host->setLoginItem(true);
    } catch (...) {
        // Kept for the end rather than returned: Apple Home still starts for this session, and the
        // status then shows the login problem instead of running.
        problem = loginItemText;
    }
    m_host->setRunning(true);
    const QPointer<HelperController> self(this);
    // The shared pointer keeps the runner alive until start() has finished, even without the
    // controller.
    const std::shared_ptr<HelperLinkRunner> link = m_link;
    QCoro::Task<void> starting = link->start();
    co_await std::move(starting);
    if (!self)
        co_return;
    setStatus(problem ? Status::failed(*problem) : Status::running());
}

QCoro::Task<void> HelperController::pairingLost()
{
    // The saved state goes first, so anything that asks during the stop already finds no pairing.
    forgetPairing();
    QCoro::Task<bool> stopping = stopHome();
    const bool stayed = co_await std::move(stopping);
    if (stayed)
        setStatus(Status::notPaired());
}

// Stops the link before marking the host as not running, the reverse of startHome(). The result is
// false when the controller was destroyed during the wait, and callers must then leave its members
// alone.
QCoro::Task<bool> HelperController::stopHome()
{
    const QPointer<HelperController> self(this);
    const std::shared_ptr<HelperLinkRunner> link = m_link;
    const std::shared_ptr<HelperHost> host = m_host;
    QCoro::Task<void> stopping = link->stop();
    co_await std::move(stopping);
    if (!self)
        co_return false;
    host->setRunning(false);
    try {
        host->setLoginItem(false);
    } catch (...) {
        // Starting at login finds Apple Home off and does nothing.
    }
    co_return true;
}

QCoro::Task<void> HelperController::turnOff()
{
    const QPointer<HelperController> self(this);
    // Without a pairing the service is not called, but the local stop below still runs.
    if (isPaired()) {
        const DeviceAPI api = m_api;
        try {
            QCoro::Task<bool> hub = api.setHubMode(false);
            co_await std::move(hub);
        } catch (...) {
            // Control stops here whatever the service answered.
        }
        if (!self)
            co_return;
    }
    // Saved before the wait, so a quit during the stop leaves Apple Home off at the next launch.
    m_settings->setRunsHome(false);
    QCoro::Task<bool> stopping = stopHome();
    const bool stayed = co_await std::move(stopping);
    // The pairing outlives turning off, so the usual result is off and a later start needs no new
    // code.
    if (stayed)
        setStatus(isPaired() ? Status::off() : Status::notPaired());
}

} // namespace tandrel
