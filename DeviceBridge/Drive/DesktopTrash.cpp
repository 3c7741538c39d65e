#include "DeviceBridge/Drive/DesktopTrash.h"

#include "DeviceBridge/Drive/FileSystemError.h"
#include "DeviceBridge/Drive/NoReplaceMove.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandrel {

namespace {

const QString trashAction = QStringLiteral("Couldn't move to the Trash");

void makePrivateFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        throw FileSystemError(trashAction, path, errno);
}

// "a.txt", "a 2.txt", "a 3.txt", ...
QString candidateName(const QString& name, int attempt)
{
    if (attempt == 1)
        return name;
    const int dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return QStringLiteral("%1 %2").arg(name, QString::number(attempt));
    return QStringLiteral("%1 %2%3").arg(name.left(dot), QString::number(attempt), name.mid(dot));
}

// Claims the name in "info" first: the exclusive create keeps two trashings from sharing a name.
bool claimInfo(const QString& infoPath, const QByteArray& content)
{
    const QByteArray name = QFile::encodeName(infoPath);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return false;
        throw FileSystemError(trashAction, infoPath, errno);
    }
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size() && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!written) {
        ::unlink(name.constData());
        throw FileSystemError(trashAction, infoPath, error);
    }
    return true;
}

} // namespace

QString DesktopTrash::homeTrash()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/Trash");
}

DesktopTrash::DesktopTrash(QString folder)
    : m_folder(std::move(folder))
{
}

QString DesktopTrash::moveToTrash(const QString& path) const
{
    const QString original = QFileInfo(path).absoluteFilePath();
    QDir().mkpath(QFileInfo(m_folder).absolutePath());
    makePrivateFolder(m_folder);
    makePrivateFolder(m_folder + QStringLiteral("/files"));
    makePrivateFolder(m_folder + QStringLiteral("/info"));

    const QByteArray info = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(original, "/")
        + "\nDeletionDate=" + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "\n";
    const QString name = QFileInfo(original).fileName();
    for (int attempt = 1; attempt <= 10000; ++attempt) {
        const QString candidate = candidateName(name, attempt);
        const QString infoPath = m_folder + QStringLiteral("/info/") + candidate + QStringLiteral(".trashinfo");
        if (!claimInfo(infoPath, info))
            continue;
        const QString inTrash = m_folder + QStringLiteral("/files/") + candidate;
        try {
            NoReplaceMove::move(original, inTrash);
            return inTrash;
        } catch (const FileSystemError& error) {
            QFile::remove(infoPath);
            if (error.errorNumber() != EEXIST)
                throw;
        }
    }
    throw FileSystemError(trashAction, path, EEXIST);
}

} // namespace tandrel
