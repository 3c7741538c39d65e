/*
 * Drives the exchange with the Apple Home helper and keeps the switch's state. setOn() waits for
 * the helper to be installed if need be, then handOff() records the time in m_askedAt and opens
 * the hello link. handleLink() accepts an answer only while that mark stands, and watch() clears
 * it when none comes. m_attempt, raised by each setOn(), ends older install waits in the same way.
 * The switch counts as on only after the helper reports that it runs or its pair link has opened.
 */
#include "Tandrel/Home/HomeHelperSwitch.h"

#include "DeviceBridge/Async/Sleep.h"
#include "HomeHelperKit/ErrorDescription.h"
#include "HomeHelperKit/HelperHandoff.h"
#include "HomeHelperKit/HelperLink.h"
#include "HomeHelperKit/MacAppLink.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/BridgeGlue.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

using Kind = ActivityLog::Kind;

} // namespace

HomeHelperSwitch::Timing HomeHelperSwitch::systemTiming()
{
    // The steady clock does not jump when the system time is changed, so the waits and the age of
    // a hello stay true.
    return Timing {
        [] { return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()); },
        [](std::chrono::milliseconds duration) -> QCoro::Task<void> {
            QCoro::Task<bool> sleeping = Async::sleep(duration, {}, Qt::PreciseTimer);
            co_await std::move(sleeping);
        },
    };
}

// m_isOn is read through the member m_defaults, as the parameter has been moved from by then. This
// relies on m_defaults being declared before m_isOn.
HomeHelperSwitch::HomeHelperSwitch(std::shared_ptr<UrlOpener> opener, std::shared_ptr<Defaults> defaults,
    std::optional<QUrl> getPage, Timing timing, QObject* parent)
    : QObject(parent)
    , m_opener(std::move(opener))
    , m_defaults(std::move(defaults))
    , m_getPage(std::move(getPage))
    , m_timing(std::move(timing))
    , m_isOn(m_defaults->boolValue(QString::fromLatin1(defaultsKey)).value_or(false))
{
}

AppleHomeRow::State HomeHelperSwitch::rowState() const
{
    return AppleHomeRow::state(m_isOn, m_working, m_lastError);
}

bool HomeHelperSwitch::isInstalled() const
{
    // The show link only serves as a sample to ask which program takes such links; nothing is
    // opened.
    return m_opener->applicationFor(HelperLink::show().url()) == HelperLink::desktopEntry();
}

bool HomeHelperSwitch::isAvailable() const
{
    return AppleHomeRow::isShown(m_isOn, isInstalled(), m_getPage.has_value());
}

bool HomeHelperSwitch::openHelper(const HelperLink& link)
{
    // The owner of the links is looked up anew for each one, since it can change between the hello
    // and the pair link.
    return isInstalled() && m_opener->open(link.url(), UrlOpener::Mode::background);
}

void HomeHelperSwitch::save(bool on)
{
    // Written even when the value is the same; only the signal is kept for real changes.
    m_defaults->setValue(QString::fromLatin1(defaultsKey), on);
    if (m_isOn == on)
        return;
    m_isOn = on;
    emit isOnChanged();
}

void HomeHelperSwitch::setLastError(const std::optional<QString>& text)
{
    if (m_lastError == text)
        return;
    m_lastError = text;
    emit lastErrorChanged();
}

void HomeHelperSwitch::setWorking(bool working)
{
    if (m_working == working)
        return;
    m_working = working;
    emit workingChanged();
}

QCoro::Task<void> HomeHelperSwitch::setOn(bool on, ActivityLog& log)
{
    const QPointer<HomeHelperSwitch> self(this);
    const QPointer<ActivityLog> logged(&log);
    setLastError(std::nullopt);
    // Makes an install wait from an earlier call stop at its next check, whether this call turns
    // the switch on or off.
    const int attempt = ++m_attempt;
    if (!on) {
        // With the mark gone, a late answer is declined and a watchdog still asleep finds nothing
        // to do.
        m_askedAt.reset();
        setWorking(false);
        // Not opened is as good as stopped: a helper that cannot be reached runs nothing of ours.
        openHelper(HelperLink::stop());
        save(false);
        log.add(Kind::setting, u"Apple Home: off"_s);
        co_return;
    }
    setWorking(true);
    if (isInstalled()) {
        handOff(log);
        co_return;
    }
    if (!m_getPage) {
        setWorking(false);
        setLastError(unavailableText);
        co_return;
    }
    log.add(Kind::setting, u"Apple Home: getting it ready"_s);
    m_opener->open(*m_getPage, UrlOpener::Mode::ordinary);
    QCoro::Task<bool> waiting = waitForInstall(attempt);
    const bool found = co_await std::move(waiting);
    if (!self)
        co_return;
    if (found) {
        if (logged)
            handOff(*logged);
        co_return;
    }
    // A false result also comes from a wait that a newer call has replaced. The working flag and
    // the error then belong to that call and must be left alone.
    if (m_attempt == attempt) {
        setWorking(false);
        setLastError(notAddedText);
    }
}

QCoro::Task<bool> HomeHelperSwitch::waitForInstall(int attempt)
{
    const QPointer<HomeHelperSwitch> self(this);
    // Copied so that the sleep function outlives the switch if it is destroyed during a sleep.
    const Timing timing = m_timing;
    const std::chrono::milliseconds deadline = timing.now() + installWait;
    // With 600 seconds and a check every 3, the helper is looked for about 200 times, first at
    // once. The pointer and the attempt are tested again after each sleep.
    while (self && timing.now() < deadline && self->m_attempt == attempt) {
        if (self->isInstalled())
            co_return true;
        QCoro::Task<void> sleeping = timing.sleep(installCheckEvery);
        co_await std::move(sleeping);
    }
    co_return false;
}

void HomeHelperSwitch::handOff(ActivityLog& log)
{
    // The mark is set before the hello opens, so that even an immediate answer finds it.
    const std::chrono::milliseconds mark = m_timing.now();
    m_askedAt = mark;
    log.add(Kind::setting, u"Apple Home: setting up"_s);
    // Not opened: the watchdog ends the wait.
    openHelper(HelperLink::hello());
    // Not awaited: the watchdog runs on by itself and handOff() returns to its caller.
    watch(this, mark, &log, m_timing.sleep);
}

// Static, holding only weak pointers and its own copy of the sleep, so a pending wait does not
// need the switch to exist. With hellos at 10 and 30 seconds, the first watchdog wakes at 70, sees
// the mark at 30 and leaves; the second acts at 90 if no answer came.
QCoro::Task<void> HomeHelperSwitch::watch(QPointer<HomeHelperSwitch> self, std::chrono::milliseconds mark,
    QPointer<ActivityLog> log, std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep)
{
    QCoro::Task<void> sleeping = sleep(answerWithin);
    co_await std::move(sleeping);
    // An answer taken, a newer hello or the switch turned off all move the mark.
    if (!self || self->m_askedAt != mark)
        co_return;
    self->m_askedAt.reset();
    self->setWorking(false);
    self->setLastError(didNotStartText);
    if (log)
        log->add(Kind::failed, u"Apple Home: didn't start"_s);
}

QCoro::Task<void> HomeHelperSwitch::handleLink(QUrl url, BridgeGlue& bridge, ActivityLog& log)
{
    const std::optional<MacAppLink> link = MacAppLink::from(url);
    if (!link)
        co_return;
    const auto now = m_timing.now();
    // Refuses a link that follows no hello, one that comes after the mark was used, and one more
    // than 60 seconds late.
    if (!m_askedAt || std::chrono::abs(now - *m_askedAt) > answerWithin) {
        log.add(Kind::declined, u"Apple Home: a link arrived that wasn't asked for, so it was ignored"_s);
        co_return;
    }
    // One answer for each hello.
    m_askedAt.reset();
    // The mark is already cleared, so a second link is declined even while the pair code is
    // awaited below. A helper that says it is running needs no code.
    if (link->kind() == MacAppLink::Kind::running) {
        save(true);
        log.add(Kind::setting, u"Apple Home: on"_s);
        setWorking(false);
        co_return;
    }

    const QPointer<HomeHelperSwitch> self(this);
    const QPointer<ActivityLog> logged(&log);
    std::optional<QString> code;
    std::exception_ptr failure;
    try {
        QCoro::Task<QString> asking = bridge.homeHelperPairCode(link->nonce());
        code = co_await std::move(asking);
    } catch (...) {
        failure = std::current_exception();
    }
    // Both may have gone while the service was asked; the code is then dropped unsent.
    if (!self || !logged)
        co_return;
    if (failure) {
        setLastError(AppleHomeRow::problem(errorDescription(failure)));
    } else if (!openHelper(HelperLink::pair(*code))) {
        // The helper never got the code: nothing is on.
        setLastError(AppleHomeRow::setupFallback);
    } else {
        save(true);
        logged->add(Kind::pairing, u"Apple Home: on"_s);
        setWorking(false);
        co_return;
    }
    // Reached by both failures, with the saved switch left as it was.
    logged->add(Kind::failed, u"Apple Home: setting up failed"_s);
    setWorking(false);
}

} // namespace tandrel
