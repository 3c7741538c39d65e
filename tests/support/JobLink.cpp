/*
 * Plays the service's side of the job link: job frames go out through the peer, and the text
 * handler claims jobs and stores their results. The calls that wait run the Qt event loop until
 * the handler or the peer has what they look for. The free functions at the end turn expected and
 * received answers into JSON text of the same shape, so that tests can compare the two.
 */
#include "JobLink.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>

namespace tandrel::test {

bool waitUntil(const std::function<bool()>& done)
{
    QDeadlineTimer guard(60'000);
    while (!done() && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // Asked once more, so a condition that came true in the last round counts even if the guard
    // has run out.
    return done();
}

JobLink::JobLink(TestService& service)
    : peer(service)
{
    peer.onText([this](WebSocketPeer::Link&, const QByteArray& text) {
        const JSONValue message = JSONValue::parse(QByteArrayView(text));
        const QString type = *message["type"]->string();
        if (type == "got")
            peer.sendText(JSCompatibleJSON::utf8(JSONValue(JSONObject { { "type", "claimed" }, { "jobId", *message["jobId"] } })));
        else if (type == "result") {
            results.push_back(message);
            // emplace leaves an entry that is already there alone, so a repeated result shows up
            // in results but never replaces the first.
            firstResults.emplace(*message["jobId"]->string(), message);
        }
    });
}

void JobLink::send(const QString& id, const QString& kind, JSONObject args, bool autonomous, double expiresAt,
    std::optional<JSONObject> approval)
{
    peer.sendText(jobFrame(id, kind, std::move(args), autonomous, expiresAt, std::move(approval)));
}

std::optional<JSONValue> JobLink::ask(const QString& id, const QString& kind, JSONObject args, bool autonomous,
    std::optional<JSONObject> approval)
{
    send(id, kind, std::move(args), autonomous, liveUntil(), std::move(approval));
    // An id that already has a result ends the wait at once with that old result, so a new
    // question needs a new id.
    if (!waitUntil([&] { return firstResults.contains(id); }))
        return std::nullopt;
    return firstResults.at(id);
}

std::optional<JSONValue> JobLink::hello()
{
    // The links are checked first, so last() is asked only once there is one.
    if (!waitUntil([this] { return !peer.links().empty() && !peer.last().texts.empty(); }))
        return std::nullopt;
    return JSONValue::parse(QByteArrayView(peer.last().texts.front()));
}

QStringList JobLink::capabilities()
{
    QStringList names;
    const auto message = hello();
    const auto list = message ? (*message)["capabilities"] : std::nullopt;
    if (list && list->array()) {
        for (const JSONValue& name : *list->array())
            names << *name.string();
    }
    return names;
}

QByteArray jobFrame(const QString& id, const QString& kind, JSONObject args, bool autonomous, double expiresAt,
    std::optional<JSONObject> approval)
{
    JSONObject job { { "id", id }, { "kind", kind }, { "args", std::move(args) }, { "needsConfirm", false }, { "expiresAt", expiresAt } };
    // The two optional keys are left out when unset, not sent as false or null.
    if (autonomous)
        job.emplace("autonomous", true);
    if (approval)
        job.emplace("approval", std::move(*approval));
    return JSCompatibleJSON::utf8(JSONValue(JSONObject { { "type", "job" }, { "job", std::move(job) } }));
}

double liveUntil()
{
    // In milliseconds, and ten times the 60'000 that waitUntil allows, so a job does not expire
    // during one wait.
    return double(QDateTime::currentMSecsSinceEpoch()) + 600'000;
}

namespace {

std::string jsonText(JSONObject object)
{
    return JSCompatibleJSON::utf8(JSONValue(std::move(object))).toStdString();
}

} // namespace

std::string failure(const QString& error, const char* code)
{
    return jsonText(JSONObject { { "ok", false }, { "error", error }, { "code", code } });
}

std::string success(JSONObject result)
{
    return jsonText(JSONObject { { "ok", true }, { "result", std::move(result) } });
}

std::string outcome(const std::optional<JSONValue>& message)
{
    // This is not JSON, so it can equal neither success() nor failure().
    if (!message)
        return "no answer";
    JSONObject kept;
    for (const char* key : { "ok", "result", "error", "code" }) {
        if (const auto value = (*message)[key])
            kept.emplace(key, *value);
    }
    return jsonText(std::move(kept));
}

} // namespace tandrel::test
