#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "support/TestService.h"
#include "support/WebSocketPeer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::test {

// Serves the test service while waiting; the guard only keeps a broken run from hanging the suite.
bool waitUntil(const std::function<bool()>& done);

// The service's end of the live link as the service runs it: every job the device reports as got is
// claimed, and every result is kept.
class JobLink {
public:
    explicit JobLink(TestService& service);

    // `approval` is a decision made on another device, as the job carries it.
    void send(const QString& id, const QString& kind, JSONObject args, bool autonomous, double expiresAt,
        std::optional<JSONObject> approval = std::nullopt);
    // Sends one job and gives its first answer, or none if the guard ran out first.
    std::optional<JSONValue> ask(const QString& id, const QString& kind, JSONObject args, bool autonomous,
        std::optional<JSONObject> approval = std::nullopt);

    // The "hello" on the newest link, once the device sent it.
    std::optional<JSONValue> hello();
    // The hello's capabilities as text.
    QStringList capabilities();

    WebSocketPeer peer;
    // Every "result" message, in the order they came, over every link.
    std::vector<JSONValue> results;
    // The first result for each job.
    std::map<QString, JSONValue> firstResults;
};

// A "job" message as the service writes it.
QByteArray jobFrame(const QString& id, const QString& kind, JSONObject args, bool autonomous, double expiresAt,
    std::optional<JSONObject> approval = std::nullopt);

// Ten minutes from now: jobs that are still live.
double liveUntil();

// Answers are compared as JSON text, which a failure shows.
std::string failure(const QString& error, const char* code);
std::string success(JSONObject result);
// The parts of an answer a test compares: "ok" with "result", or "ok", "error" and "code".
std::string outcome(const std::optional<JSONValue>& message);

} // namespace tandrel::test
