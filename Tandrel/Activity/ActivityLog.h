#pragma once

#include "DeviceBridge/Pipeline/ActivitySink.h"
#include "MacBridge/Framework/ActionLogger.h"
#include "Tandrel/Activity/ActivityLogWriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <QVariantList>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace tandrel {

// The person-facing record of what happened on this Mac, kept in "activity.json" in the support
// folder: newest first, each text cut to 500 user-perceived characters, at most 1000 entries. The
// pipeline writes to it as its activity sink, the Mac executors as their action logger.
//
// An add costs the same however full the log is: each entry keeps its encoded JSON object beside it,
// and the file is written off this thread from those bytes, a burst of adds as one durable replace,
// a few times a second at most. What is not yet on disk is written at once when the application is
// about to quit, by flush and when the log is destroyed.
class ActivityLog : public QObject, public ActivitySink, public ActionLogger {
    Q_OBJECT
    // Newest first, each entry a map of "id", "at", "kind" (its wire text) and "text".
    Q_PROPERTY(QVariantList entries READ entryList NOTIFY entriesChanged)
public:
    using Kind = ActivitySink::Kind;
    static QString toWire(Kind kind);
    static std::optional<Kind> fromWire(const QString& text);

    struct Entry {
        QUuid id;
        QDateTime at;
        Kind kind = Kind::action;
        QString text;
        bool operator==(const Entry&) const = default;
    };
    // A deque: the newest goes in front and the oldest falls off the back, both without moving the rest.
    using Entries = std::deque<Entry>;

    static constexpr int textLimit = 500;
    static constexpr int entryLimit = 1000;
    static inline const QString fileName = QStringLiteral("activity.json");
    // The least time between two hand-overs to the writer.
    static constexpr std::chrono::milliseconds saveSpacing { 250 };

    using Clock = std::function<QDateTime()>;
    using RemoveFile = ActivityLogWriter::RemoveFile;
    // Reads the entries kept in `folder`; a missing file is an empty log. A file that cannot be read
    // is set aside as "activity.json.corrupt" so the next write does not destroy it unseen; an entry
    // of a kind this version does not know is left out, the others kept.
    explicit ActivityLog(const QString& folder, Clock clock = {}, RemoveFile remove = {}, QObject* parent = nullptr);
    ~ActivityLog() override;

    const Entries& entries() const { return m_entries; }
    QVariantList entryList() const;
    QString filePath() const { return m_path; }

    // Never fails and never waits for the disk: a write that fails keeps the entries, and the next
    // change or flush writes them again.
    void add(Kind kind, const QString& text) override;
    // An entry of the kind action.
    QCoro::Task<void> log(QString line) override;
    // Empties the log and deletes its file before it returns; nothing written before lands after it.
    // A file that cannot be deleted is overwritten with the empty list instead, so the old entries do
    // not come back at the next start.
    void clear();
    // Writes what is not yet on disk and returns once it is there; false when that write failed.
    bool flush();

signals:
    // Every change: an add or a clear.
    void entriesChanged();
    // An add: the new entry is first. `dropped` is the id of the oldest entry, which the add pushed
    // past the limit, or null.
    void added(const QUuid& dropped);
    void cleared();

private:
    void load();
    void handOver();

    QString m_path;
    Clock m_clock;
    Entries m_entries;
    // Beside each entry, at the same index: its JSON object as the file holds it.
    std::deque<QByteArray> m_encoded;
    // Changes made since the last hand-over.
    bool m_unsaved = false;
    QTimer m_saving;
    QElapsedTimer m_sinceHandOver;
    std::unique_ptr<ActivityLogWriter> m_writer;
};

} // namespace tandrel
