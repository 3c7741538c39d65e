/*
 * Turns button presses, media commands, app launches and state queries into named requests on one
 * CompanionConnection. open() is the way in: it runs pair-verify, sends the session requests one
 * after another, and returns a remote that keeps the connection and the wait used for held
 * buttons. Each operation builds a small OPACK dictionary and awaits the answer; apps() and
 * power() pass theirs to sortedApps() and powerOf(), which read malformed content as an empty list
 * or an unknown state. The remote does no queueing, so let one operation finish before starting
 * the next.
 */
#include "MacKit/Companion/AppleTVRemote.h"

#include "DeviceBridge/Async/OneShot.h"
#include "MacKit/Companion/CompanionCrypto.h"
#include "MacKit/Companion/CompanionPairVerify.h"

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

namespace tandrel {

namespace {

constexpr qint64 pressed = 1;
constexpr qint64 released = 2;
constexpr std::chrono::seconds holdTime(1);

// Indexed by the Button value, so the order and count must match the enum exactly. A button added
// there needs its text at the same position here, or rawValue() returns the wrong text or reads
// past the end.
const char* const buttonTexts[] = {
    "up", "down", "left", "right", "menu", "select", "home", "volume_up", "volume_down", "siri", "screensaver",
    "sleep", "wake", "play_pause", "channel_up", "channel_down", "guide", "page_up", "page_down",
};

OPACK::Dict systemInfo(const CompanionCredentials& credentials, const QString& name)
{
    // Six bytes of a hash of the client identifier, so the same credentials present the same
    // device each time. _i carries them as 12 plain hex digits, _pubID as upper-case pairs joined
    // by colons.
    const QByteArray id = CompanionCrypto::sha512({ credentials.clientID }).left(6);
    return {
        { QStringLiteral("_bf"), OPACK(0) },
        { QStringLiteral("_cf"), OPACK(512) },
        { QStringLiteral("_clFl"), OPACK(128) },
        { QStringLiteral("_i"), OPACK(QString::fromLatin1(id.toHex())) },
        { QStringLiteral("_idsID"), OPACK::data(credentials.clientID) },
        { QStringLiteral("_pubID"), OPACK(QString::fromLatin1(id.toHex(':').toUpper())) },
        { QStringLiteral("_sf"), OPACK(256) },
        { QStringLiteral("_sv"), OPACK("170.18") },
        { QStringLiteral("model"), OPACK("iPhone10,6") },
        { QStringLiteral("name"), OPACK(name) },
    };
}

OPACK::Dict touchStart()
{
    return { { QStringLiteral("_height"), OPACK(1000.0) }, { QStringLiteral("_tFl"), OPACK(0) },
        { QStringLiteral("_width"), OPACK(1000.0) } };
}

OPACK::Dict sessionStart()
{
    // bounded() excludes its limit, so the sum runs from 1 to 0xFFFFFFFF: never zero, and it fits
    // in 32 bits.
    const qint64 sid = 1 + qint64(QRandomGenerator::system()->bounded(quint64(0xFFFFFFFF)));
    return { { QStringLiteral("_srvT"), OPACK("com.apple.tvremoteservices") }, { QStringLiteral("_sid"), OPACK(sid) } };
}

OPACK::Dict remoteSessionStart() { return { { QStringLiteral("ProtocolVersionKey"), OPACK("1.2") } }; }

OPACK::Dict hid(qint64 state, AppleTVRemote::Button button)
{
    // The code is one more than the enum position: select is at position 5 and goes out as 6.
    return { { QStringLiteral("_hBtS"), OPACK(state) }, { QStringLiteral("_hidC"), OPACK(AppleTVRemote::code(button)) } };
}

// An answer that is not a dictionary gives an empty list, and an entry whose value is not text is
// left out.
QList<AppleTVRemote::App> sortedApps(const OPACK& answer)
{
    QList<AppleTVRemote::App> apps;
    if (const auto entries = answer.dictValue()) {
        for (const auto& [bundleID, value] : *entries) {
            if (const auto name = value.stringValue())
                apps.append({ bundleID, *name });
        }
    }
    QCollator collator { QLocale() };
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so names that differ only in case, such as "Video" and "video", keep the order the
    // dictionary gave them.
    std::stable_sort(apps.begin(), apps.end(), [&collator](const auto& a, const auto& b) { return collator.compare(a.name, b.name) < 0; });
    return apps;
}

AppleTVRemote::Power powerOf(const OPACK& answer)
{
    const auto state = answer[QStringLiteral("state")];
    // A missing or non-integer state becomes 0, which falls to the default like a number not
    // listed here.
    switch (state ? state->intValue().value_or(0) : 0) {
    case 1: return AppleTVRemote::Power::asleep;
    case 2: return AppleTVRemote::Power::screensaver;
    case 3: return AppleTVRemote::Power::awake;
    case 4: return AppleTVRemote::Power::idle;
    default: return AppleTVRemote::Power::unknown;
    }
}

} // namespace

const QList<AppleTVRemote::Button>& AppleTVRemote::allButtons()
{
    static const QList<Button> buttons = [] {
        QList<Button> all;
        // pageDown must stay the last enumerator: a button declared after it would be missing from
        // this list and so unknown to buttonFromRaw().
        for (int i = 0; i <= int(Button::pageDown); ++i)
            all.append(Button(i));
        return all;
    }();
    return buttons;
}

QString AppleTVRemote::rawValue(Button button) { return QString::fromLatin1(buttonTexts[int(button)]); }

std::optional<AppleTVRemote::Button> AppleTVRemote::buttonFromRaw(const QString& raw)
{
    for (const Button button : allButtons()) {
        if (rawValue(button) == raw)
            return button;
    }
    return std::nullopt;
}

std::optional<AppleTVRemote::Media> AppleTVRemote::mediaFromRaw(qint64 raw)
{
    // The cast below accepts any integer, so without this check 5 would become a Media that no
    // enumerator names.
    if (raw < 1 || raw > 4)
        return std::nullopt;
    return Media(raw);
}

QString AppleTVRemote::rawValue(Power power)
{
    switch (power) {
    case Power::asleep: return QStringLiteral("asleep");
    case Power::screensaver: return QStringLiteral("screensaver");
    case Power::awake: return QStringLiteral("awake");
    case Power::idle: return QStringLiteral("idle");
    // Leaves the switch for the shared return. With no default label, the compiler can warn when a
    // new state has no text.
    case Power::unknown: break;
    }
    return QStringLiteral("unknown");
}

QCoro::Task<void> AppleTVRemote::sleepOnEventLoop(std::chrono::milliseconds duration)
{
    // A precise timer: a coarse one may end a hold or a pause between presses 5% early.
    OneShot<bool> elapsed;
    // A local of the coroutine, so it lives in the frame until the await ends. The thread must run
    // an event loop, or the time-out is never delivered.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [elapsed]() mutable { elapsed.resume(true); });
    timer.start(duration);
    co_await elapsed;
}

AppleTVRemote::AppleTVRemote(std::shared_ptr<CompanionConnection> connection, Sleep hold)
    : m_connection(std::move(connection))
    , m_hold(std::move(hold))
{
}

QCoro::Task<AppleTVRemote> AppleTVRemote::open(std::shared_ptr<CompanionConnection> connection,
    CompanionCredentials credentials, QString name, Sleep hold)
{
    // Must finish before the first request, since pair-verify installs the keys that seal what
    // follows.
    QCoro::Task<void> verifying = CompanionPairVerify::run(*connection, credentials);
    co_await std::move(verifying);
    // The connection is copied, not moved, because the requests below still go through it.
    AppleTVRemote remote(connection, std::move(hold));

    QCoro::Task<OPACK> presenting = connection->request(QStringLiteral("_systemInfo"), systemInfo(credentials, name));
    co_await std::move(presenting);
    QCoro::Task<OPACK> touching = connection->request(QStringLiteral("_touchStart"), touchStart());
    co_await std::move(touching);
    QCoro::Task<OPACK> starting = connection->request(QStringLiteral("_sessionStart"), sessionStart());
    co_await std::move(starting);
    // The only request allowed to fail: an error from one of the steps above leaves open() without
    // a remote, while a CompanionError here is absorbed.
    try {
        QCoro::Task<OPACK> startingRemote = connection->request(QStringLiteral("TVRCSessionStart"), remoteSessionStart());
        co_await std::move(startingRemote);
    } catch (const CompanionError&) {
        // Older Apple TVs refuse the remote-control session yet obey the requests.
    }
    co_return remote;
}

void AppleTVRemote::close() { m_connection->close(); }

QCoro::Task<void> AppleTVRemote::launch(QString target)
{
    // A bundle identifier cannot contain a colon, so one is enough to tell a link:
    // "player:settings" goes out as _urlS, "org.sample.player" as _bundleID.
    const QString key = target.contains(QLatin1Char(':')) ? QStringLiteral("_urlS") : QStringLiteral("_bundleID");
    OPACK::Dict content;
    content.emplace(key, OPACK(target));
    QCoro::Task<OPACK> launching = m_connection->request(QStringLiteral("_launchApp"), std::move(content));
    co_await std::move(launching);
}

QCoro::Task<QList<AppleTVRemote::App>> AppleTVRemote::apps()
{
    QCoro::Task<OPACK> fetching = m_connection->request(QStringLiteral("FetchLaunchableApplicationsEvent"), OPACK::Dict());
    const OPACK answer = co_await std::move(fetching);
    co_return sortedApps(answer);
}

QCoro::Task<void> AppleTVRemote::press(Button button, bool hold)
{
    // Sleep and wake send the release alone, and hold has no effect on them.
    if (button == Button::sleep || button == Button::wake) {
        QCoro::Task<OPACK> releasing = m_connection->request(QStringLiteral("_hidC"), hid(released, button));
        co_await std::move(releasing);
        co_return;
    }
    QCoro::Task<OPACK> pressing = m_connection->request(QStringLiteral("_hidC"), hid(pressed, button));
    co_await std::move(pressing);
    // The wait starts once the press has been answered, so a held button stays down for at least
    // holdTime before its release is sent.
    if (hold) {
        QCoro::Task<void> holding = m_hold(holdTime);
        co_await std::move(holding);
    }
    QCoro::Task<OPACK> releasing = m_connection->request(QStringLiteral("_hidC"), hid(released, button));
    co_await std::move(releasing);
}

QCoro::Task<void> AppleTVRemote::media(Media command)
{
    OPACK::Dict content;
    // The request and its one entry share a name. The value is the enumerator's own number, so
    // next goes out as 3.
    content.emplace(QStringLiteral("_mcc"), OPACK(qint64(command)));
    QCoro::Task<OPACK> sending = m_connection->request(QStringLiteral("_mcc"), std::move(content));
    co_await std::move(sending);
}

QCoro::Task<AppleTVRemote::Power> AppleTVRemote::power()
{
    QCoro::Task<OPACK> fetching = m_connection->request(QStringLiteral("FetchAttentionState"), OPACK::Dict());
    const OPACK answer = co_await std::move(fetching);
    co_return powerOf(answer);
}

} // namespace tandrel
