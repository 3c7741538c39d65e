/*
 * Moves a file or folder into a Trash folder, creating its "files" and "info" folders when needed.
 * moveToTrash() shortens the name if it must, then tries numbered candidates: claimInfo() creates
 * and syncs the info file first, and only then is the item moved. A name taken on either side
 * leads to the next number, and a failed move takes its info file away again. The text overload
 * makes the path absolute and hands over to the FolderItem one.
 */
#include "DeviceBridge/Drive/DesktopTrash.h"

#include "DeviceBridge/Drive/NoReplaceMove.h"
#include "DeviceBridge/Files/FileHandle.h"
#include "DeviceBridge/Files/FileSystemError.h"
#include "Platform/DurableFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandrel {

namespace {

const QString trashAction = QStringLiteral("Couldn't move to the Trash");
const QByteArray infoSuffix = ".trashinfo";
constexpr int attempts = 10000;

// Only the last folder of the path is made, open to its owner alone, so the parent must exist. One
// that is already there is accepted with the permissions it has.
void makePrivateFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        throw FileSystemError(trashAction, path, errno);
}

// A name whose info file still fits in a folder entry, with room for " 10000": a long name keeps
// its ending and as much of its start as fits.
QString fitting(const QString& name)
{
    // Counted in encoded bytes, not characters. Where NAME_MAX is 255 this leaves 255 - 10 - 6 =
    // 239.
    const qsizetype room = NAME_MAX - infoSuffix.size() - 6;
    if (QFile::encodeName(name).size() <= room)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // An ending counts only up to 16 characters with its dot, and a leading dot doesn't start one,
    // so ".profile" has none.
    const QString ending = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    QString start = name.left(name.size() - ending.size());
    while (!start.isEmpty() && QFile::encodeName(start + ending).size() > room) {
        start.chop(1);
        // Chopping one unit can split a surrogate pair; the half left behind is dropped as well,
        // so the name stays valid text.
        if (!start.isEmpty() && start.back().isHighSurrogate())
            start.chop(1);
    }
    return start + ending;
}

// Claims the name in "info" first: the exclusive create keeps two trashings from sharing a name.
bool claimInfo(const FolderItem& info, const QByteArray& content)
{
    FileHandle file(::openat(info.folderFd(), info.name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file) {
        if (errno == EEXIST)
            return false;
        throw FileSystemError(trashAction, info.path, errno);
    }
    const bool written = ::write(file.fd(), content.constData(), size_t(content.size())) == content.size() && ::fsync(file.fd()) == 0;
    // Kept at once, because the unlinkat below may overwrite errno.
    const int error = errno;
    if (!written || file.close() != 0) {
        ::unlinkat(info.folderFd(), info.name.constData(), 0);
        throw FileSystemError(trashAction, info.path, written ? errno : error);
    }
    // The record of where the item came from outlasts a power cut, as the move into the Trash does.
    if (const int synced = DurableFile::syncFolder(info.folderFd())) {
        ::unlinkat(info.folderFd(), info.name.constData(), 0);
        throw FileSystemError(trashAction, info.path, synced);
    }
    return true;
}

} // namespace

QString DesktopTrash::homeTrash()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value is ignored like an unset one, so the Trash doesn't depend on the working
    // directory.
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
    return moveToTrash(FolderItem::at(QFileInfo(path).absoluteFilePath()));
}

QString DesktopTrash::moveToTrash(const FolderItem& item) const
{
    QDir().mkpath(QFileInfo(m_folder).absolutePath());
    makePrivateFolder(m_folder);
    const QString filesPath = m_folder + QStringLiteral("/files");
    const QString infoPath = m_folder + QStringLiteral("/info");
    makePrivateFolder(filesPath);
    makePrivateFolder(infoPath);
    const auto files = FolderItem::openFolder(filesPath);
    const auto infos = FolderItem::openFolder(infoPath);

    // Percent-encoding keeps the path on one line and leaves its slashes readable: "/home/ada/My
    // file" is written as "/home/ada/My%20file".
    const QByteArray info = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(item.path, "/")
        + "\nDeletionDate=" + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "\n";
    const QString name = fitting(QFile::decodeName(item.name));
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const QString candidate = DurableFile::numberedName(name, attempt);
        const FolderItem infoFile { infos, QFile::encodeName(candidate) + infoSuffix, infoPath + u'/' + candidate + QString::fromLatin1(infoSuffix) };
        if (!claimInfo(infoFile, info))
            continue;
        const FolderItem inTrash { files, QFile::encodeName(candidate), filesPath + u'/' + candidate };
        try {
            NoReplaceMove::move(item, inTrash);
            return inTrash.path;
        } catch (const FileSystemError& error) {
            ::unlinkat(infoFile.folderFd(), infoFile.name.constData(), 0);
            // Something in "files" can hold a name that had no info file, so EEXIST only moves on
            // to the next number. Any other error ends the attempt.
            if (error.errorNumber() != EEXIST)
                throw;
        }
    }
    throw FileSystemError(trashAction, item.path, EEXIST);
}

} // namespace tandrel
