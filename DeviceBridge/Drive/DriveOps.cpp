#include "DeviceBridge/Drive/DriveOps.h"

#include "DeviceBridge/Drive/DesktopTrash.h"
#include "DeviceBridge/Drive/FileSystemError.h"
#include "DeviceBridge/Drive/LocalItemStatus.h"
#include "DeviceBridge/Drive/NoReplaceMove.h"
#include "DeviceBridge/Files/CanonicalPath.h"
#include "DeviceBridge/Model/ExecutorError.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandrel {

namespace {

[[noreturn]] void refuse(const QString& message)
{
    throw ExecutorError(message, ErrorCode::failed);
}

QString quoted(const QString& text)
{
    return u'“' + text + u'”';
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

std::optional<struct stat> statOf(const QString& path)
{
    struct stat item {};
    if (::stat(encoded(path).constData(), &item) != 0)
        return std::nullopt;
    return item;
}

// Something is there, a symbolic link counting as itself wherever it leads.
bool isThere(const QString& path)
{
    struct stat item {};
    return ::lstat(encoded(path).constData(), &item) == 0;
}

bool isFolder(const QString& path)
{
    const auto item = statOf(path);
    return item && S_ISDIR(item->st_mode);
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

QString placeholderSuffix()
{
    return QStringLiteral(".icloud");
}

// ".Report.pdf.icloud" stands for "Report.pdf", a file that is only in iCloud.
bool isPlaceholder(const QString& name)
{
    return name.startsWith(u'.') && name.endsWith(placeholderSuffix()) && name.size() > placeholderSuffix().size() + 1;
}

QString standsFor(const QString& placeholder)
{
    return placeholder.mid(1, placeholder.size() - 1 - placeholderSuffix().size());
}

QStringList folderNames(const QString& folder)
{
    DIR* dir = ::opendir(encoded(folder).constData());
    if (!dir)
        throw FileSystemError(QStringLiteral("Couldn't read the folder"), folder, errno);
    QStringList names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            names.append(QFile::decodeName(name));
    }
    const int error = errno;
    ::closedir(dir);
    if (error)
        throw FileSystemError(QStringLiteral("Couldn't read the folder"), folder, error);
    return names;
}

JSONValue modifiedDate(const struct stat& item)
{
    return QDateTime::fromSecsSinceEpoch(item.st_mtim.tv_sec, Qt::UTC).toString(Qt::ISODate);
}

void writeAll(int fd, const QByteArray& data, const QString& path)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t put = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            throw FileSystemError(QStringLiteral("Couldn't save"), path, errno);
        done += put;
    }
    if (::fsync(fd) != 0)
        throw FileSystemError(QStringLiteral("Couldn't save"), path, errno);
}

// The exclusive create fails when an item appeared since the checks, instead of overwriting it.
void createFile(const QString& location, const QByteArray& data)
{
    const QByteArray name = encoded(location);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw FileSystemError(QStringLiteral("Couldn't save"), location, errno);
    try {
        writeAll(fd, data, location);
    } catch (...) {
        ::close(fd);
        ::unlink(name.constData());
        throw;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(name.constData());
        throw FileSystemError(QStringLiteral("Couldn't save"), location, error);
    }
}

// A reader sees the old file or the new one, never a part: the bytes go to a hidden file beside
// it, reach the disk, then take its place in one rename.
void replaceFile(const QString& location, const QByteArray& data)
{
    QByteArray temporary = encoded(joined(parentOf(location), QStringLiteral(".%1.tandrel-XXXXXX").arg(location.section(u'/', -1))));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        throw FileSystemError(QStringLiteral("Couldn't save"), location, errno);
    try {
        if (const auto old = statOf(location))
            ::fchmod(fd, old->st_mode & 07777);
        writeAll(fd, data, location);
        if (::close(fd) != 0)
            throw FileSystemError(QStringLiteral("Couldn't save"), location, errno);
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.constData());
        throw;
    }
    if (::rename(temporary.constData(), encoded(location).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        throw FileSystemError(QStringLiteral("Couldn't save"), location, error);
    }
}

// The chunk as text when it is valid UTF-8 without NUL; a chunk cut inside a character is not.
std::optional<QString> textOf(const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        return std::nullopt;
    // Most chunks are ASCII, which widens directly and faster than the decoder reads it.
    quint64 high = 0;
    qsizetype at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        quint64 word;
        std::memcpy(&word, bytes.constData() + at, sizeof word);
        high |= word;
    }
    for (; at < bytes.size(); ++at)
        high |= static_cast<unsigned char>(bytes[at]);
    if ((high & 0x8080808080808080ULL) == 0)
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QCoro::Task<void> halfSecond()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(500));
}

} // namespace

QString DriveOps::toWire(WriteMode mode)
{
    return mode == WriteMode::replace ? QStringLiteral("replace") : QStringLiteral("create");
}

std::optional<DriveOps::WriteMode> DriveOps::writeModeFromWire(const QString& text)
{
    if (text == u"create")
        return WriteMode::create;
    if (text == u"replace")
        return WriteMode::replace;
    return std::nullopt;
}

DriveOps::DriveOps(const QString& root, TrashFunction trash, std::shared_ptr<const CloudItemStatus> cloud, Pause pause)
    : m_root(canonicalPath(root))
    , m_trash(trash ? std::move(trash) : TrashFunction([](const QString& location) { DesktopTrash().moveToTrash(location); }))
    , m_cloud(cloud ? std::move(cloud) : std::make_shared<LocalItemStatus>())
    , m_pause(pause ? std::move(pause) : Pause(halfSecond))
{
}

QCollator DriveOps::finderCollator()
{
    // The C locale knows neither numeric nor case-blind order, so it falls back to English.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

bool DriveOps::isSecretName(const QString& name)
{
    static const QSet<QString> secretNames {
        QStringLiteral(".ssh"), QStringLiteral(".gnupg"), QStringLiteral(".aws"), QStringLiteral(".azure"),
        QStringLiteral(".kube"), QStringLiteral(".docker"), QStringLiteral(".netrc"), QStringLiteral(".npmrc"),
        QStringLiteral(".pypirc"), QStringLiteral(".git-credentials"), QStringLiteral(".password-store"),
        QStringLiteral("keychains"), QStringLiteral(".env"), QStringLiteral(".git"), QStringLiteral("id_rsa"),
        QStringLiteral("id_ecdsa"), QStringLiteral("id_ed25519"), QStringLiteral("id_dsa"), QStringLiteral("credentials"),
        QStringLiteral("cookies"),
    };
    static const QStringList secretSuffixes {
        QStringLiteral(".keychain"), QStringLiteral(".keychain-db"), QStringLiteral(".p12"), QStringLiteral(".pfx"),
        QStringLiteral(".kdbx"), QStringLiteral(".1pux"), QStringLiteral(".opvault"), QStringLiteral(".agilekeychain"),
        QStringLiteral(".pem"), QStringLiteral(".key"),
    };
    const QString lower = name.toLower();
    if (secretNames.contains(lower) || lower.startsWith(QStringLiteral(".env.")))
        return true;
    return std::any_of(secretSuffixes.begin(), secretSuffixes.end(), [&](const QString& suffix) { return lower.endsWith(suffix); });
}

QString DriveOps::resolve(const QString& path) const
{
    const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        if (piece == u".." || piece == u".")
            refuse(QStringLiteral("Paths stay inside iCloud Drive: “..” isn't allowed."));
    }
    if (path.contains(QChar(u'\0')))
        refuse(QStringLiteral("That path isn't valid."));
    const auto secretRefusal = [](const QString& piece) {
        refuse(quoted(piece) + QStringLiteral(" holds keys or passwords, so Tandrel never opens it."));
    };
    for (const QString& piece : pieces) {
        if (isSecretName(piece))
            secretRefusal(piece);
    }

    QString walked = m_root;
    qsizetype next = 0;
    for (; next < pieces.size(); ++next) {
        const QString candidate = joined(walked, pieces[next]);
        if (!isThere(candidate))
            break;
        walked = candidate;
    }
    QString location = canonicalPath(walked);
    for (qsizetype i = next; i < pieces.size(); ++i)
        location = joined(location, pieces[i]);

    const QString root = canonicalPath(m_root);
    const QString prefix = joined(root, QString());
    if (location != root && !location.startsWith(prefix))
        refuse(QStringLiteral("That path leads outside iCloud Drive."));
    // A link inside the root may lead to a key file that is inside it too: the pieces of the place
    // reached count as much as the pieces the agent wrote.
    for (const QString& piece : location.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts)) {
        if (isSecretName(piece))
            secretRefusal(piece);
    }
    return location;
}

QString DriveOps::relative(const QString& location) const
{
    const QString path = QDir::cleanPath(location);
    const QString prefix = joined(canonicalPath(m_root), QString());
    if (!path.startsWith(prefix))
        return QString();
    qsizetype start = prefix.size();
    while (start < path.size() && path[start] == u'/')
        ++start;
    return path.mid(start);
}

JSONValue DriveOps::list(const QString& path) const
{
    const QString location = resolve(path);
    const auto folder = statOf(location);
    if (!folder)
        refuse(QStringLiteral("No such folder in iCloud Drive: %1.").arg(quoted(path)));
    if (!S_ISDIR(folder->st_mode))
        refuse(quoted(path) + QStringLiteral(" is a file. Use drive_read to open it."));

    QStringList names;
    for (const QString& name : folderNames(location)) {
        const bool placeholder = name.endsWith(placeholderSuffix());
        if (name.startsWith(u'.') && !placeholder)
            continue;
        if (isSecretName(name) || (placeholder && isPlaceholder(name) && isSecretName(standsFor(name))))
            continue;
        names.append(name);
    }
    const QCollator collator = finderCollator();
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });

    QString listed = path;
    while (listed.startsWith(u'/'))
        listed.remove(0, 1);
    while (listed.endsWith(u'/'))
        listed.chop(1);
    JSONArray entries;
    const qsizetype shown = std::min<qsizetype>(names.size(), maxEntries);
    entries.reserve(size_t(shown));
    for (qsizetype i = 0; i < shown; ++i) {
        const QString& name = names[i];
        const bool placeholder = isPlaceholder(name);
        const QString entryName = placeholder ? standsFor(name) : name;
        JSONObject entry {
            { QStringLiteral("name"), entryName },
            { QStringLiteral("path"), listed.isEmpty() ? entryName : listed + u'/' + entryName },
            { QStringLiteral("kind"), QStringLiteral("file") },
            { QStringLiteral("modified"), jsonNull },
        };
        if (const auto item = statOf(joined(location, name))) {
            const bool isDir = S_ISDIR(item->st_mode);
            entry[QStringLiteral("kind")] = isDir ? QStringLiteral("folder") : QStringLiteral("file");
            entry[QStringLiteral("modified")] = modifiedDate(*item);
            if (!placeholder && !isDir)
                entry[QStringLiteral("size")] = double(item->st_size);
        }
        if (placeholder)
            entry[QStringLiteral("inCloudOnly")] = true;
        entries.push_back(std::move(entry));
    }
    return JSONValue::object({
        { QStringLiteral("path"), path },
        { QStringLiteral("entries"), std::move(entries) },
        { QStringLiteral("truncated"), names.size() > maxEntries },
    });
}

QCoro::Task<JSONValue> DriveOps::read(QString path, qint64 offset, std::optional<qint64> maxBytes) const
{
    const QString location = resolve(path);
    // Named, not temporaries of the co_await: GCC 12 destroys those twice when the task throws.
    QCoro::Task<void> downloading = download(location, m_cloud, m_pause);
    co_await std::move(downloading);

    const auto item = statOf(location);
    if (!item)
        refuse(QStringLiteral("No such file in iCloud Drive: %1.").arg(quoted(path)));
    if (S_ISDIR(item->st_mode))
        refuse(quoted(path) + QStringLiteral(" is a folder. Use drive_list to see what's in it."));
    const qint64 size = item->st_size;

    const int fd = ::open(encoded(location).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileSystemError(QStringLiteral("Couldn't open"), location, errno);
    const qint64 start = std::max<qint64>(offset, 0);
    // Nothing is asked for by a count of zero or below; it never reaches the read as a size.
    const qint64 wanted = !maxBytes || *maxBytes >= maxReadBytes ? maxReadBytes : std::max<qint64>(*maxBytes, 0);
    QByteArray bytes(wanted, Qt::Uninitialized);
    qint64 got = 0;
    int error = 0;
    if (::lseek(fd, off_t(start), SEEK_SET) < 0)
        error = errno;
    while (!error && got < wanted) {
        const ssize_t count = ::read(fd, bytes.data() + got, size_t(wanted - got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            error = errno;
        else if (count == 0)
            break;
        else
            got += count;
    }
    ::close(fd);
    if (error)
        throw FileSystemError(QStringLiteral("Couldn't read"), location, error);
    bytes.truncate(got);

    JSONObject result {
        { QStringLiteral("path"), path },
        { QStringLiteral("size"), double(size) },
        { QStringLiteral("offset"), double(start) },
        { QStringLiteral("bytes"), double(got) },
        { QStringLiteral("more"), start < size && got < size - start },
    };
    // A chunk cut inside a character is not valid UTF-8 and goes as Base64; so does one with NUL.
    if (const std::optional<QString> text = textOf(bytes))
        result[QStringLiteral("text")] = *text;
    else
        result[QStringLiteral("base64")] = QString::fromLatin1(bytes.toBase64());
    co_return JSONValue(std::move(result));
}

JSONValue DriveOps::write(const QString& path, const QByteArray& data, WriteMode mode) const
{
    if (data.size() > maxWriteBytes)
        refuse(QStringLiteral("That file is larger than 400 KB."));
    const QString location = resolve(path);
    if (location == canonicalPath(m_root))
        refuse(QStringLiteral("Give a file name."));
    const auto item = statOf(location);
    if (item && S_ISDIR(item->st_mode))
        refuse(quoted(path) + QStringLiteral(" is a folder."));
    if (mode == WriteMode::replace && !item)
        refuse(quoted(path) + QStringLiteral(" doesn't exist. Use drive_upload to save a new file."));
    if (mode == WriteMode::create && item)
        refuse(quoted(path) + QStringLiteral(" already exists. Nothing was changed."));
    if (!isFolder(parentOf(location)))
        refuse(QStringLiteral("The folder for %1 doesn't exist. Create it first.").arg(quoted(path)));

    if (mode == WriteMode::create)
        createFile(location, data);
    else
        replaceFile(location, data);
    return JSONValue::object({
        { QStringLiteral("path"), path },
        { QStringLiteral("bytes"), double(data.size()) },
        { QStringLiteral("saved"), true },
    });
}

JSONValue DriveOps::mkdir(const QString& path) const
{
    const QString location = resolve(path);
    if (location == canonicalPath(m_root))
        refuse(QStringLiteral("Give a folder name."));
    if (isThere(location))
        refuse(quoted(path) + QStringLiteral(" already exists."));
    if (::mkdir(encoded(location).constData(), 0777) != 0)
        throw FileSystemError(QStringLiteral("Couldn't create the folder"), location, errno);
    return JSONValue::object({
        { QStringLiteral("path"), path },
        { QStringLiteral("created"), true },
    });
}

JSONValue DriveOps::move(const QString& from, const QString& to) const
{
    const QString source = resolve(from);
    const QString destination = resolve(to);
    const QString root = canonicalPath(m_root);
    if (source == root || destination == root)
        refuse(QStringLiteral("The top of iCloud Drive can't be moved."));
    const auto item = statOf(source);
    if (!item)
        refuse(QStringLiteral("No such item in iCloud Drive: %1.").arg(quoted(from)));
    if (S_ISDIR(item->st_mode) && destination.startsWith(source + u'/'))
        refuse(QStringLiteral("A folder can't be moved into itself."));
    if (isThere(destination))
        refuse(quoted(to) + QStringLiteral(" already exists. Nothing was moved."));
    if (!isFolder(parentOf(destination)))
        refuse(QStringLiteral("The folder for %1 doesn't exist.").arg(quoted(to)));

    NoReplaceMove::move(source, destination);
    return JSONValue::object({
        { QStringLiteral("from"), from },
        { QStringLiteral("to"), to },
        { QStringLiteral("moved"), true },
    });
}

JSONValue DriveOps::trashItem(const QString& path) const
{
    const QString location = resolve(path);
    if (location == canonicalPath(m_root))
        refuse(QStringLiteral("The top of iCloud Drive can't be deleted."));
    if (!statOf(location))
        refuse(QStringLiteral("No such item in iCloud Drive: %1.").arg(quoted(path)));
    m_trash(location);
    return JSONValue::object({
        { QStringLiteral("path"), path },
        { QStringLiteral("movedToRecentlyDeleted"), true },
    });
}

QCoro::Task<void> DriveOps::download(QString location, std::shared_ptr<const CloudItemStatus> cloud, Pause pause)
{
    if (!cloud || !cloud->isCloudItem(location))
        co_return;
    // An older version on this device, or a status that can't be read, is not current.
    if (cloud->isCurrent(location).value_or(false))
        co_return;
    cloud->startDownloading(location);
    if (!pause)
        pause = halfSecond;
    for (int check = 0; check < downloadChecks; ++check) {
        co_await pause();
        if (cloud->isCurrent(location).value_or(false))
            co_return;
    }
    refuse(QStringLiteral("The file is still downloading from iCloud. Try again in a minute."));
}

} // namespace tandrel
