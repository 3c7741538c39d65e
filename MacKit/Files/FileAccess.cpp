/*
 * Decides which folders may be shared, finds the shared folder a given path lies in, and opens the
 * item. resolve makes the path canonical, picks its folder and turns away secret names and the
 * Library folder; openForReading takes that result and opens it relative to the folder.
 * grantRefusal applies related tests to a folder someone wants to share. The tests compare paths
 * as text, so both sides have to be canonical first.
 */
#include "MacKit/Files/FileAccess.h"

#include "DeviceBridge/Files/CanonicalPath.h"
#include "DeviceBridge/Files/FileSystemError.h"
#include "DeviceBridge/Files/ReadableFile.h"
#include "DeviceBridge/Files/RootFolder.h"
#include "DeviceBridge/Files/SecretNames.h"
#include "MacKit/Actions/ActionError.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace tandrel {

const QStringList FileAccess::systemFolders {
    QStringLiteral("/System"), QStringLiteral("/Library"), QStringLiteral("/private"), QStringLiteral("/usr"),
    QStringLiteral("/bin"), QStringLiteral("/sbin"), QStringLiteral("/etc"), QStringLiteral("/var"),
    QStringLiteral("/dev"), QStringLiteral("/Volumes"), QStringLiteral("/Applications"), QStringLiteral("/cores"),
    QStringLiteral("/opt"),
};

const QStringList FileAccess::localSystemFolders {
    QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/run"), QStringLiteral("/boot"),
    QStringLiteral("/root"),
};

const QString FileAccess::iCloudDrive = QStringLiteral("Library/Mobile Documents/com~apple~CloudDocs");

namespace {

// The slash is added before the prefix test so that /data/docs2 does not count as inside
// /data/docs. A folder is within itself, and the root, which already ends in a slash, holds every
// absolute path.
bool isWithin(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

QString joined(const QString& folder, const QString& piece)
{
    return folder.endsWith(u'/') ? folder + piece : folder + u'/' + piece;
}

// iCloud Drive lies below Library on disk but is let through here, so files kept there can still
// be shared and opened.
bool isInLibrary(const QString& path, const QString& home)
{
    const QString library = joined(home, QStringLiteral("Library"));
    return isWithin(path, library) && !isWithin(path, joined(home, FileAccess::iCloudDrive));
}

const QString outsideText = QStringLiteral("That path is outside the folders you shared with Tandrel.");

// Looks at every piece of the path, not just the last, so an item deep below a folder with a
// secret name is caught too. The first such piece is returned for the message in resolve.
std::optional<QString> secretPiece(const QString& path)
{
    for (const QString& piece : path.split(u'/', Qt::SkipEmptyParts)) {
        if (isSecretName(piece))
            return piece;
    }
    return std::nullopt;
}

} // namespace

// The home folder is made canonical here because isInLibrary compares it with canonical paths; a
// home given through a symbolic link would not match them.
FileAccess::FileAccess(Folders folders, const QString& home)
    : m_folders(std::move(folders))
    , m_home(canonical(home))
{
}

QString FileAccess::canonical(const QString& path)
{
    return canonicalPath(path);
}

std::optional<QString> FileAccess::grantRefusal(const QString& folder, const QString& home)
{
    const QString path = canonical(folder);
    const QString homePath = canonical(home);
    const auto everything = [](const char* what) {
        return QStringLiteral("Pick a smaller folder. Sharing %1 would share everything.").arg(QString::fromUtf8(what));
    };
    // This comes before the home test because the root also holds the home folder and would
    // otherwise be reported as that.
    if (path == u"/")
        return everything("the whole disk");
    // A folder that holds the home folder shares all of it.
    if (isWithin(homePath, path))
        return everything("your whole home folder");
    const auto isSystem = [&](const QString& root) { return isWithin(path, root); };
    // A local root that holds the home folder is passed over: with /root as home, /root/docs goes
    // on to the later tests, while with any home outside /root it is refused. systemFolders has no
    // such exception.
    const bool local = std::any_of(localSystemFolders.begin(), localSystemFolders.end(),
        [&](const QString& root) { return isSystem(root) && !isWithin(homePath, root); });
    if (local || std::any_of(systemFolders.begin(), systemFolders.end(), isSystem))
        return path + QStringLiteral(" is part of the system and can't be shared with your AI agent.");
    if (isInLibrary(path, homePath))
        return QStringLiteral("Your Library folder holds app data and passwords, so it can't be shared.");
    if (secretPiece(path))
        return QStringLiteral("That folder holds keys or passwords, so it can't be shared.");
    return std::nullopt;
}

FileAccess::Resolved FileAccess::resolve(const QString& path) const
{
    if (path.contains(QChar(u'\0')) || path.isEmpty())
        throw ActionError(QStringLiteral("That path isn't valid."));
    QString given = path;
    // With /home/u as home, “~/a.txt” becomes /home/u/a.txt. “~other/a.txt” is left as it is and
    // refused below as not absolute.
    if (given == u"~" || given.startsWith(u"~/"))
        given = m_home + given.mid(1);
    if (!QDir::isAbsolutePath(given)) {
        throw ActionError(QStringLiteral(
            "Give the full path of the file, starting with “/” or “~/”, inside a folder you shared with Tandrel."));
    }
    const QString resolved = canonical(given);
    std::optional<QString> holder;
    // Shared folders may lie inside each other, and the longest match wins: with /data and
    // /data/work both shared, /data/work/a.txt belongs to /data/work.
    for (const QString& folder : m_folders()) {
        if (isWithin(resolved, folder) && (!holder || folder.size() > holder->size()))
            holder = folder;
    }
    // Tested before the secret names, so a path outside gets the same answer whatever its pieces
    // are called.
    if (!holder)
        throw ActionError(outsideText);
    // Keys, passwords and the Library folder stay out even inside a shared folder.
    if (const auto secret = secretPiece(resolved))
        throw ActionError(QStringLiteral("“%1” holds keys or passwords, so Tandrel never opens it.").arg(*secret));
    if (isInLibrary(resolved, m_home))
        throw ActionError(QStringLiteral("Your Library folder holds app data and passwords, so Tandrel never opens it."));
    return { resolved, *holder };
}

ReadableFile FileAccess::openForReading(const Resolved& resolved) const
{
    // Joining an empty piece adds the slash only where it is missing, so the cut is right for the
    // root as well. /data/work/a/b.txt in /data/work gives a/b.txt, and the folder itself gives an
    // empty path.
    const QString below = resolved.path == resolved.folder ? QString() : resolved.path.mid(joined(resolved.folder, QString()).size());
    try {
        return ReadableFile::open(RootFolder(resolved.folder), below);
    } catch (const RootFolder::Escape&) {
        // Only an escape is turned into the sentence resolve uses; other errors pass through to
        // the caller.
        throw ActionError(outsideText);
    }
}

} // namespace tandrel
