#include "Tandrel/Activity/ActivityLogWriter.h"

#include "DeviceBridge/Files/PrivateFile.h"
#include "Platform/DurableFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <exception>
#include <unistd.h>

namespace tandrel {

namespace {

QByteArray listOf(const std::vector<QByteArray>& entries)
{
    qsizetype size = 2;
    for (const QByteArray& entry : entries)
        size += entry.size() + 1;
    QByteArray content;
    content.reserve(size);
    content += '[';
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            content += ',';
        content += entries[i];
    }
    content += ']';
    return content;
}

} // namespace

bool ActivityLogWriter::removeDurably(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        return false;
    // The name is gone for good only once its folder is on disk without it.
    try {
        DurableFile::syncFolder(QFileInfo(path).absolutePath());
        return true;
    } catch (const DurableFile::Error&) {
        return false;
    }
}

ActivityLogWriter::ActivityLogWriter(QString path, RemoveFile remove)
    : m_path(std::move(path))
    , m_remove(remove ? std::move(remove) : RemoveFile(removeDurably))
    , m_thread([this] { run(); })
{
}

ActivityLogWriter::~ActivityLogWriter()
{
    {
        const std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ActivityLogWriter::save(std::vector<QByteArray> entries)
{
    {
        const std::lock_guard lock(m_lock);
        m_waiting = std::move(entries);
    }
    m_changed.notify_all();
}

bool ActivityLogWriter::wait()
{
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return !m_waiting && !m_writing; });
    return !m_failing;
}

void ActivityLogWriter::remove()
{
    std::optional<QString> failure;
    {
        std::unique_lock lock(m_lock);
        m_waiting.reset();
        m_changed.wait(lock, [this] { return !m_writing; });
        // Still holding the lock: the thread cannot start a write before the file is gone.
        if (!m_remove(m_path))
            failure = write("[]");
        m_failing = false;
    }
    if (failure)
        qWarning("Tandrel: the activity log could neither be deleted nor emptied (%s).", qUtf8Printable(*failure));
}

bool ActivityLogWriter::failing() const
{
    const std::lock_guard lock(m_lock);
    return m_failing;
}

void ActivityLogWriter::run()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_waiting || m_stopping; });
        if (!m_waiting)
            return;
        const std::vector<QByteArray> entries = std::move(*m_waiting);
        m_waiting.reset();
        m_writing = true;
        lock.unlock();
        const std::optional<QString> failure = write(listOf(entries));
        lock.lock();
        m_writing = false;
        note(failure);
        m_changed.notify_all();
    }
}

std::optional<QString> ActivityLogWriter::write(const QByteArray& content) const
{
    try {
        DurableFile::makeFolder(QFileInfo(m_path).absolutePath());
        PrivateFile::write(m_path, content);
        return std::nullopt;
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
}

void ActivityLogWriter::note(const std::optional<QString>& failure)
{
    m_failing = failure.has_value();
    if (!failure) {
        m_failureSaid = false; // a later failure is news again
        return;
    }
    if (m_failureSaid)
        return;
    m_failureSaid = true;
    qWarning("Tandrel: the activity log could not be saved (%s); its entries are kept, and the next change or quitting tries again.",
        qUtf8Printable(*failure));
}

} // namespace tandrel
