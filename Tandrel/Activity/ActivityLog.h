#pragma once

#include "DeviceBridge/Pipeline/ActivitySink.h"
#include "MacBridge/Framework/ActionLogger.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace tandrel {

// The person-facing record of what happened on this Mac, kept in "activity.json" in the support
// folder: newest first, each text cut to 500 user-perceived characters, at most 1000 entries. The
// pipeline writes to it as its activity sink, the Mac executors as their action logger.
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

    static constexpr int textLimit = 500;
    static constexpr int entryLimit = 1000;
    static inline const QString fileName = QStringLiteral("activity.json");

    using Clock = std::function<QDateTime()>;
    // Deletes a file; true when it is gone.
    using RemoveFile = std::function<bool(const QString& path)>;
    // Reads the entries kept in `folder`; a missing file is an empty log. A file that cannot be read
    // is set aside as "activity.json.corrupt" so the next write does not destroy it unseen; an entry
    // of a kind this version does not know is left out, the others kept.
    explicit ActivityLog(const QString& folder, Clock clock = {}, RemoveFile remove = {}, QObject* parent = nullptr);

    const std::vector<Entry>& entries() const { return m_entries; }
    QVariantList entryList() const;
    QString filePath() const { return m_path; }

    // Never fails: a write error leaves the entry in memory only.
    void add(Kind kind, const QString& text) override;
    // An entry of the kind action.
    QCoro::Task<void> log(QString line) override;
    // Empties the log and deletes its file. A file that cannot be deleted is overwritten with the
    // empty list instead, so the old entries do not come back at the next start.
    void clear();

signals:
    void entriesChanged();

private:
    void load();
    void write() const;

    QString m_path;
    Clock m_clock;
    RemoveFile m_remove;
    std::vector<Entry> m_entries;
};

} // namespace tandrel
