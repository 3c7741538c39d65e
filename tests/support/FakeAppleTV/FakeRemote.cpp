/*
 * Registers handlers on the FakeAppleTV for a fixed set of request names through serve, which
 * records a request with its arrival time and then refuses or answers it. Names that need no
 * content share a handler that returns nothing. The app list, attentionState and refused are read
 * when a request arrives, so a test can change them between requests.
 */
#include "FakeAppleTV/FakeRemote.h"

namespace tandrel::fake {

namespace {

constexpr qint64 wakeButton = 13;
constexpr qint64 releasedState = 2;
constexpr qint64 asleep = 1;
constexpr qint64 awake = 3;

} // namespace

FakeRemote::FakeRemote(FakeAppleTV& appleTV)
    : m_appleTV(appleTV)
{
    m_clock.start();
    const auto nothing = [](const Value&) { return std::optional<Value>(); };
    for (const char* name : { "_systemInfo", "_touchStart", "_sessionStart", "TVRCSessionStart", "_launchApp", "_mcc" })
        serve(QString::fromLatin1(name), nothing);
    serve("FetchLaunchableApplicationsEvent", [this](const Value&) { return std::optional(Value::dict(apps)); });
    serve("_hidC", [this](const Value& content) {
        // Only the release of the wake button counts, and only while the state is the integer 1; a
        // null or text state set by a test stays as it is.
        if (content["_hidC"].integer == wakeButton && content["_hBtS"].integer == releasedState
            && attentionState.kind == Value::Kind::Int && attentionState.integer == asleep)
            attentionState = Value::of(awake);
        return std::optional<Value>();
    });
    serve("FetchAttentionState", [this](const Value&) {
        return std::optional(Value::dict({ { "state", attentionState } }));
    });
}

QList<FakeRemote::Request> FakeRemote::requests(const QString& name) const
{
    QList<Request> matching;
    for (const Request& request : m_requests) {
        if (request.name == name)
            matching.append(request);
    }
    return matching;
}

void FakeRemote::serve(const QString& name, std::function<std::optional<Value>(const Value& content)> answer)
{
    m_appleTV.onRequest(name, [this, name, answer](const Value& request) {
        // Recorded before the refusal check, so requests() includes refused ones; the answer
        // function does not run for those.
        m_requests.append({ name, request["_c"], m_clock.elapsed() });
        if (refused.contains(name))
            return QList { FakeAppleTV::refusal(request, QStringLiteral("refused by the test")) };
        return QList { FakeAppleTV::answer(request, answer(request["_c"])) };
    });
}

} // namespace tandrel::fake
