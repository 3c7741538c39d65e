#pragma once

#include "FakeAppleTV/FakeAppleTV.h"

#include <QElapsedTimer>
#include <QList>
#include <QSet>
#include <QString>

namespace tandrel::fake {

// The remote-control service of a verified connection, installed on a FakeAppleTV: the session's
// opening requests, the app list, launching, buttons and media commands (each recorded with the
// time it came) and the attention state.
class FakeRemote {
public:
    struct Request {
        QString name;
        Value content;
        qint64 at; // milliseconds since the fake was made
    };

    explicit FakeRemote(FakeAppleTV& appleTV);

    // The answer to "FetchLaunchableApplicationsEvent": bundle identifier to value.
    QList<std::pair<QString, Value>> apps;
    // The "state" that "FetchAttentionState" reports; a released "wake" (13) makes 1 into 3.
    Value attentionState = Value::of(3);
    // Requests refused with "_em".
    QSet<QString> refused;

    const QList<Request>& requests() const { return m_requests; }
    QList<Request> requests(const QString& name) const;

private:
    void serve(const QString& name, std::function<std::optional<Value>(const Value& content)> answer);

    FakeAppleTV& m_appleTV;
    QElapsedTimer m_clock;
    QList<Request> m_requests;
};

} // namespace tandrel::fake
