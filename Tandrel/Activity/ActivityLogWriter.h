#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tandrel {

// Writes the activity log's file on a thread of its own, so that logging never waits for the disk.
// What is handed over replaces what still waits, so a burst of changes becomes one durable replace.
// Called from the log's thread only.
class ActivityLogWriter {
public:
    // Deletes a file so that its deletion survives a power cut; true when it is gone.
    using RemoveFile = std::function<bool(const QString& path)>;
    static bool removeDurably(const QString& path);

    ActivityLogWriter(QString path, RemoveFile remove);
    // Writes what waits, then ends the thread.
    ~ActivityLogWriter();

    // The log's entries, each one's JSON object as the file holds it, newest first.
    void save(std::vector<QByteArray> entries);
    // Returns once all that was handed over is written or has failed; true when the file holds the
    // last content handed over.
    bool wait();
    // Drops what waits, lets a write under way end and deletes the file, so that nothing handed
    // over before lands after it. A file that cannot be deleted is replaced by the empty list, so
    // its entries do not come back at the next start.
    void remove();
    // The last write failed: the file lacks what was handed over.
    bool failing() const;

private:
    void run();
    // Null when the file was replaced, else why not.
    std::optional<QString> write(const QByteArray& content) const;
    void note(const std::optional<QString>& failure);

    const QString m_path;
    const RemoveFile m_remove;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::optional<std::vector<QByteArray>> m_waiting;
    bool m_writing = false;
    bool m_failing = false;
    bool m_failureSaid = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace tandrel
