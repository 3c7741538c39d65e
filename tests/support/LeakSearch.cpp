/*
 * Points the process's standard error at a temporary file while the object lives, and collects
 * answers and file paths as the test hands them over. places() then runs the finder over the
 * answers, the files and the captured output, reading files and output as they are at that moment.
 */
#include "LeakSearch.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <QDirIterator>
#include <QFile>

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace tandrel::test {

namespace {

// An unnamed file that standard error is pointed at.
int captureFile()
{
    // mkstemp writes the chosen name into this array, so it cannot be a string literal. The file
    // lives on without a name until its descriptors close.
    char name[] = "/tmp/tandrel-stderr-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0)
        throw std::runtime_error("no file to capture standard error in");
    ::unlink(name);
    return fd;
}

QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[65536];
    for (off_t at = 0;;) {
        // pread leaves the file position alone. Standard error shares that position, so moving it
        // would make later output overwrite what was captured.
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got <= 0)
            return bytes;
        bytes.append(buffer, got);
        at += got;
    }
}

} // namespace

LeakSearch::LeakSearch(Finder holdsSecret, QString home)
    : m_holdsSecret(std::move(holdsSecret))
    , m_home(std::move(home))
{
    // Text buffered before the search goes to the old standard error, not into the capture.
    std::fflush(stderr);
    m_capture = captureFile();
    m_savedError = ::dup(STDERR_FILENO);
    ::dup2(m_capture, STDERR_FILENO);
}

LeakSearch::~LeakSearch()
{
    // Read before the descriptors close, and written back only after standard error is restored,
    // or it would land in the capture again.
    const QByteArray captured = capturedError();
    ::dup2(m_savedError, STDERR_FILENO);
    ::close(m_savedError);
    ::close(m_capture);
    if (!captured.isEmpty())
        std::fwrite(captured.constData(), 1, size_t(captured.size()), stderr);
}

QByteArray LeakSearch::capturedError()
{
    std::fflush(stderr);
    return readAll(m_capture);
}

void LeakSearch::answer(const QString& text)
{
    m_answers << text;
}

void LeakSearch::answer(const JSONValue& value)
{
    answer(JSCompatibleJSON::stringify(value));
    const std::function<void(const JSONValue&)> strings = [&](const JSONValue& each) {
        if (const QString* text = each.string()) {
            m_answers << *text;
        } else if (const JSONArray* array = each.array()) {
            for (const JSONValue& item : *array)
                strings(item);
        } else if (const JSONObject* object = each.object()) {
            for (const auto& [key, item] : *object) {
                m_answers << key;
                strings(item);
            }
        }
    };
    strings(value);
}

void LeakSearch::file(const QString& path)
{
    m_files << path << path + u"-wal"_s << path + u"-shm"_s << path + u"-journal"_s;
}

bool LeakSearch::holdsSecret(const QByteArray& bytes) const
{
    return m_holdsSecret(QString::fromUtf8(bytes)) || m_holdsSecret(QString::fromLatin1(bytes));
}

QStringList LeakSearch::places()
{
    QStringList found;
    for (qsizetype i = 0; i < m_answers.size(); ++i) {
        // The number counts stored texts, not calls: the JSON answer {"a":"b"} stores three (whole
        // text, key, string), so a text handed over next is "answer 4".
        if (m_holdsSecret(m_answers[i]))
            found << u"answer %1"_s.arg(i + 1);
    }
    // A copy, so the files found by the walk do not pile up in m_files when places() is called
    // again.
    QStringList files = m_files;
    if (!m_home.isEmpty()) {
        QDirIterator walk(m_home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (walk.hasNext())
            files << walk.next();
    }
    for (const QString& path : files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && holdsSecret(file.readAll()))
            found << path;
    }
    if (holdsSecret(capturedError()))
        found << u"standard error"_s;
    return found;
}

} // namespace tandrel::test
