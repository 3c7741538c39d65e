#include "DeviceBridge/Files/CanonicalPath.h"

#include <QDir>
#include <QFile>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tandrel {

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Follows every symbolic link of an absolute path as far as its items exist; the pieces past the
// first missing item are kept as they are. A chain of links that never ends is left where it stops.
QString resolveExisting(const QString& path, int& hops)
{
    const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
    QString current = QStringLiteral("/");
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        if (piece == u".")
            continue;
        if (piece == u"..") {
            current = parentOf(current);
            continue;
        }
        const QString candidate = joined(current, piece);
        struct stat item {};
        if (::lstat(encoded(candidate).constData(), &item) != 0)
            return QDir::cleanPath(joined(candidate, pieces.mid(i + 1).join(u'/')));
        if (!S_ISLNK(item.st_mode) || ++hops > 40) {
            current = candidate;
            continue;
        }
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(encoded(candidate).constData(), target.data(), size_t(target.size()));
        if (length <= 0) {
            current = candidate;
            continue;
        }
        target.truncate(length);
        const QString link = QFile::decodeName(target);
        current = resolveExisting(link.startsWith(u'/') ? link : joined(current, link), hops);
    }
    return current;
}

} // namespace

QString canonicalPath(const QString& path)
{
    if (char* real = ::realpath(encoded(path).constData(), nullptr)) {
        const QString result = QFile::decodeName(real);
        std::free(real);
        return result;
    }
    // Not cleaned first: "link/.." climbs from where the link leads, as the kernel does, not back
    // to the folder that holds the link.
    int hops = 0;
    return resolveExisting(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path, hops);
}

} // namespace tandrel
