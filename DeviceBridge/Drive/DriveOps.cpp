/*
 * Turns paths written by the agent into file work under one root folder and answers in JSON. A
 * call first goes through resolve, which checks the text, follows links and gives an absolute
 * location; below then cuts the root off again, and the remainder is used through the m_folder
 * handle inside confined. Problems the agent can act on leave through refuse, failed system calls
 * as FileSystemError. New contents are written to a hidden sibling and get their name by a rename.
 * Reading tries the local file first and waits for a download only when the item is kept in
 * iCloud. Copies of the object share the root handle and the cloud status, which is what lets
 * worker threads use their own copy.
 */
#include "DeviceBridge/Drive/DriveOps.h"

#include "DeviceBridge/Async/Worker.h"
#include "DeviceBridge/Drive/DesktopTrash.h"
#include "DeviceBridge/Drive/LocalItemStatus.h"
#include "DeviceBridge/Drive/NoReplaceMove.h"
#include "DeviceBridge/Files/CanonicalPath.h"
#include "DeviceBridge/Files/FileHandle.h"
#include "DeviceBridge/Files/FileSystemError.h"
#include "DeviceBridge/Files/FolderReader.h"
#include "DeviceBridge/Files/ReadableFile.h"
#include "DeviceBridge/Files/SecretNames.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "Platform/DurableFile.h"

#include <QCollator>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandrel {

namespace {

// Declared noreturn so that code after a refusal may rely on the check having passed, and so that
// the switch in readChunk needs no break after its refusing cases.
[[noreturn]] void refuse(const QString& message)
{
    throw ExecutorError(message, ErrorCode::failed);
}

QString quoted(const QString& text)
{
    return u'“' + text + u'”';
}

const QString outsideText = QStringLiteral("That path leads outside iCloud Drive.");

// A path that changed under the checks into one through a link is refused as the checks would
// have refused a link that leads out.
template <typename Work>
auto confined(Work&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const RootFolder::Escape&) {
        refuse(outsideText);
    }
}

// An empty name gives the folder with exactly one slash at its end, the form used as a prefix:
// "/home/u/Drive" becomes "/home/u/Drive/", and a root of "/" stays "/".
QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The path of the folder that holds an item below the root; "" for the root itself.
QString parentBelow(const QString& below)
{
    // "a/b/c.txt" gives "a/b"; "c.txt" has no slash, so its folder is the root, written "".
    const qsizetype slash = below.lastIndexOf(u'/');
    return slash < 0 ? QString() : below.left(slash);
}

QString placeholderSuffix()
{
    return QStringLiteral(".icloud");
}

// ".Report.pdf.icloud" stands for "Report.pdf", a file that is only in iCloud.
bool isPlaceholder(const QString& name)
{
    // The suffix has 7 characters, so a name needs at least 9: the dot, one character of a real
    // name and the suffix. Without the length test ".icloud" itself would stand for a file with no
    // name.
    return name.startsWith(u'.') && name.endsWith(placeholderSuffix()) && name.size() > placeholderSuffix().size() + 1;
}

QString standsFor(const QString& placeholder)
{
    // Holds only for names that passed isPlaceholder. ".Report.pdf.icloud" has 18 characters: 18 -
    // 1 - 7 leaves the 10 of "Report.pdf".
    return placeholder.mid(1, placeholder.size() - 1 - placeholderSuffix().size());
}

JSONValue modifiedDate(const struct stat& item)
{
    // Whole seconds in UTC: the fraction in st_mtim is dropped, and the text doesn't depend on the
    // time zone of this device.
    return QDateTime::fromSecsSinceEpoch(item.st_mtim.tv_sec, Qt::UTC).toString(Qt::ISODate);
}

void writeAll(int fd, const QByteArray& data, const QString& path)
{
    // One write may take fewer bytes than offered, so the loop goes on from where the last one
    // stopped. Empty data skips the loop and still reaches the fsync, which makes an empty file a
    // valid result.
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t put = ::write(fd, data.constData() + done, size_t(data.size() - done));
        // A signal came before any byte was taken; the same range is offered again.
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            throw FileSystemError(QStringLiteral("Couldn't save"), path, errno);
        done += put;
    }
    // Must come before the rename by the callers, or after a power cut the final name could point
    // at contents that never reached the disk.
    if (::fsync(fd) != 0)
        throw FileSystemError(QStringLiteral("Couldn't save"), path, errno);
}

// The bytes in a new hidden file beside the item, on the disk before anyone sees them under a name:
// a write killed half-way leaves no part of a file under the item's name. Gives the hidden name.
QByteArray writeAside(const FolderItem& item, const QByteArray& data, std::optional<mode_t> mode)
{
    for (int attempt = 0;; ++attempt) {
        const QByteArray temporary = NoReplaceMove::temporaryName();
        // O_EXCL makes a name already in use fail with EEXIST rather than open someone else's
        // file; another name is then tried, up to 100 times. Working from the folder's descriptor
        // keeps the file beside the item even if the folder is renamed meanwhile, and a rename
        // within one folder never crosses file systems.
        FileHandle file(::openat(item.folderFd(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file && errno == EEXIST && attempt < 100)
            continue;
        if (!file)
            throw FileSystemError(QStringLiteral("Couldn't save"), item.path, errno);
        try {
            // The umask trims the 0666 given to openat, so the bits of a file being replaced are
            // set separately. A new file has no mode to carry over and keeps the trimmed one.
            if (mode)
                ::fchmod(file.fd(), *mode);
            writeAll(file.fd(), data, item.path);
            // Some file systems report a failed write only at close, so its result counts before
            // the file may get its real name.
            if (file.close() != 0)
                throw FileSystemError(QStringLiteral("Couldn't save"), item.path, errno);
        } catch (...) {
            // The half-written hidden file is taken away before the first error goes on to the
            // caller; otherwise failed saves would pile up in the person's folder.
            file.close();
            ::unlinkat(item.folderFd(), temporary.constData(), 0);
            throw;
        }
        return temporary;
    }
}

// Named without replacing: an item that appeared since the checks makes it fail, never overwritten.
void createFile(const FolderItem& item, const QByteArray& data)
{
    const QByteArray temporary = writeAside(item, data, std::nullopt);
    // The error comes back as the result, zero for success, so the unlink below can't disturb it
    // as it could errno.
    if (const int error = DurableFile::renameNoReplace(item.folderFd(), temporary, item.folderFd(), item.name)) {
        ::unlinkat(item.folderFd(), temporary.constData(), 0);
        throw FileSystemError(QStringLiteral("Couldn't save"), item.path, error);
    }
}

// A reader sees the old file or the new one, never a part: the new one takes its place in one rename.
// The folder is flushed before the answer, so a file answered "saved" outlasts a power cut.
void replaceFile(const FolderItem& item, const QByteArray& data, mode_t mode)
{
    // The mask keeps the permission, set-id and sticky bits and drops the file type: a st_mode of
    // 0100644 becomes 0644.
    const QByteArray temporary = writeAside(item, data, mode & 07777);
    if (::renameat(item.folderFd(), temporary.constData(), item.folderFd(), item.name.constData()) != 0) {
        // Kept at once, because the unlinkat that follows may set errno itself.
        const int error = errno;
        ::unlinkat(item.folderFd(), temporary.constData(), 0);
        throw FileSystemError(QStringLiteral("Couldn't save"), item.path, error);
    }
    // An error here comes after the rename: the new contents already stand under the name, and
    // only their lasting through a power cut is in doubt.
    if (const int error = DurableFile::syncFolder(item.folderFd()))
        throw FileSystemError(QStringLiteral("Couldn't save"), item.path, error);
}

// True when every byte is ASCII other than NUL: c | (c - 1) has its high bit set exactly for NUL
// and for the bytes from 0x80 up. The lanes of a fixed count let the compiler scan whole vectors.
bool isPlainASCII(const QByteArray& bytes)
{
    // Each lane gathers the flags of every 32nd byte, and the lanes are merged at the end. For 70
    // bytes the first loop takes 64 in two rounds and the second the last 6.
    constexpr qsizetype lanes = 32;
    const auto flagged = [](char byte) {
        const auto c = static_cast<unsigned char>(byte);
        // 'A' is 0x41 | 0x40 = 0x41, high bit clear; NUL is 0x00 | 0xFF = 0xFF and 0x80 is 0x80 |
        // 0x7F = 0xFF, both with it set. The cast back to one byte is what makes 0 - 1 wrap to
        // 0xFF.
        return static_cast<unsigned char>(c | static_cast<unsigned char>(c - 1));
    };
    unsigned char seen[lanes] = {};
    const char* data = bytes.constData();
    qsizetype at = 0;
    for (; at + lanes <= bytes.size(); at += lanes) {
        for (qsizetype lane = 0; lane < lanes; ++lane)
            seen[lane] |= flagged(data[at + lane]);
    }
    unsigned char all = 0;
    for (; at < bytes.size(); ++at)
        all |= flagged(data[at]);
    for (const unsigned char lane : seen)
        all |= lane;
    // Only the high bit says anything; the lower ones are a mixture of the bytes. No bytes at all
    // give true, so an empty chunk goes out as empty text.
    return (all & 0x80) == 0;
}

// The chunk as text when it is valid UTF-8 without NUL; a chunk cut inside a character is not.
std::optional<QString> textOf(const QByteArray& bytes)
{
    // Most chunks are ASCII, which widens directly and faster than the decoder reads it.
    if (isPlainASCII(bytes))
        return QString::fromLatin1(bytes);
    // NUL is valid UTF-8 and the decoder would let it through, so it needs its own test.
    if (bytes.contains('\0'))
        return std::nullopt;
    // Stateless makes a character cut off at the end an error instead of something held back for a
    // next call. ConvertInitialBom keeps a leading byte order mark in the text, so the text still
    // stands for all the bytes counted in the answer.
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

// The match is exact: "Replace" or an empty text gives none, and the caller decides what that
// means. Both texts from toWire come back as the mode they were made from.
std::optional<DriveOps::WriteMode> DriveOps::writeModeFromWire(const QString& text)
{
    if (text == u"create")
        return WriteMode::create;
    if (text == u"replace")
        return WriteMode::replace;
    return std::nullopt;
}

// m_root is made canonical here because resolve and below compare locations with it as plain text.
// m_folder is opened from m_root, so m_root must stay declared before it in the class: members are
// set up in that order, not in the order of this list.
DriveOps::DriveOps(const QString& root, TrashFunction trash, std::shared_ptr<const CloudItemStatus> cloud, Pause pause)
    : m_root(canonicalPath(root))
    , m_folder(std::make_shared<const RootFolder>(m_root))
    , m_trash(trash ? std::move(trash) : TrashFunction([](const FolderItem& item) { DesktopTrash().moveToTrash(item); }))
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
    // Numeric mode puts "Photo 2" before "Photo 10". Names that differ only in case compare as
    // equal, so a sort that must be repeatable needs a second test, as in list.
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

bool DriveOps::isSecretName(const QString& name)
{
    // The namespace is spelled out because the bare name would find this member again and call
    // itself without end.
    return tandrel::isSecretName(name);
}

QStringList DriveOps::namesOnDisk(const QStringList& pieces) const
{
    // The Mac's file system finds a name whatever the form of its accents (composed "é" or "e"
    // and a combining accent); here the folder holds either form, or both, as they were written.
    QStringList named;
    QString folder = m_root;
    for (qsizetype at = 0; at < pieces.size(); ++at) {
        const QString& piece = pieces[at];
        const bool plain = std::all_of(piece.begin(), piece.end(), [](QChar c) { return c.unicode() < 0x80; });
        const QFileInfo here(folder);
        if (plain || !here.isDir()) {
            named += pieces.mid(at);
            break;
        }
        // Both sides are composed before they are compared, so a typed "é" equals an "e" with a
        // combining accent on disk. The name kept is the one from the disk, since the kernel
        // compares bytes.
        const QString wanted = piece.normalized(QString::NormalizationForm_C);
        QStringList matches;
        // Hidden and System widen the search to dot names and to entries such as broken links,
        // which a plain listing leaves out.
        for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            if (name.normalized(QString::NormalizationForm_C) == wanted)
                matches += name;
        }
        // Picking one of the two could read, replace or trash the wrong item, so the choice goes
        // back to the user.
        if (matches.size() > 1) {
            refuse(quoted(piece) + QStringLiteral(" could be either of two items in iCloud Drive whose names differ only in how "
                                                  "their accents are stored. The user can rename one of them."));
        }
        // Without a match the piece stays as the caller wrote it: it may name an item that is
        // still to be created.
        named += matches.isEmpty() ? piece : matches.front();
        folder = joined(folder, named.last());
    }
    return named;
}

// The checks on the text come first, so a path refused for its form or its names never touches the
// disk. Empty pieces are skipped: "/a//b/" and "a/b" name the same item, and "" or "/" names the
// root. Operations that can't work on the root itself test for it afterwards.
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
    // The names as written are checked before links are followed, because a link with such a name
    // disappears from the location once it is replaced by its target.
    for (const QString& piece : pieces) {
        if (isSecretName(piece))
            secretRefusal(piece);
    }

    // The one link-following walk of the shared folders too: each existing piece as the kernel
    // would follow it, the pieces past the first missing one as they are.
    const QStringList named = namesOnDisk(pieces);
    const QString location = canonicalPath(named.isEmpty() ? m_root : joined(m_root, named.join(u'/')));

    // The slash at the end matters: with the root "/home/u/Drive", the location "/home/u/Drive2/x"
    // starts with the root's text but not with "/home/u/Drive/".
    const QString prefix = joined(m_root, QString());
    if (location != m_root && !location.startsWith(prefix))
        refuse(outsideText);
    // A link inside the root may lead to a key file that is inside it too: the pieces of the place
    // reached count as much as the pieces the agent wrote.
    for (const QString& piece : location.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts)) {
        if (isSecretName(piece))
            secretRefusal(piece);
    }
    // Comes after the last check, so the hook sees no location that was refused.
    if (m_resolved)
        m_resolved(location);
    return location;
}

// Cuts by length without checking: the location must be one that resolve gave. With the root
// "/home/u/Drive", "/home/u/Drive/a/b" becomes "a/b".
QString DriveOps::below(const QString& location) const
{
    return location == m_root ? QString() : location.mid(joined(m_root, QString()).size());
}

// Unlike below, takes a location from anywhere: it is tidied as text, without a look at the disk,
// and then tested. The root itself comes out of cleanPath without the slash that the prefix ends
// in, which is why it gives "" just as an outside location does.
QString DriveOps::relative(const QString& location) const
{
    const QString path = QDir::cleanPath(location);
    const QString prefix = joined(m_root, QString());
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
    return confined([&] {
        const QString inside = below(location);
        const auto folder = m_folder->stat(inside);
        if (!folder)
            refuse(QStringLiteral("No such folder in iCloud Drive: %1.").arg(quoted(path)));
        if (!S_ISDIR(folder->st_mode))
            refuse(quoted(path) + QStringLiteral(" is a file. Use drive_read to open it."));
        // The names and the later look at each entry both go through this one handle, so they
        // concern the same folder even if its path changes in between.
        const FileHandle handle = m_folder->open(inside, O_PATH | O_DIRECTORY);
        if (!handle)
            throw FileSystemError(QStringLiteral("Couldn't read the folder"), location, errno);
        const FolderReader reader(handle.fd(), location);

        QStringList names;
        for (const QByteArray& onDisk : reader.names()) {
            const QString name = QFile::decodeName(onDisk);
            // Placeholders start with a dot too, so they are told apart before dot names are
            // dropped; otherwise files that are only in iCloud would be missing from the listing.
            const bool placeholder = name.endsWith(placeholderSuffix());
            if (name.startsWith(u'.') && !placeholder)
                continue;
            // A placeholder is also judged by the name it stands for, as that is the name the
            // listing would show.
            if (isSecretName(name) || (placeholder && isPlaceholder(name) && isSecretName(standsFor(name))))
                continue;
            names.append(name);
        }
        const QCollator collator = finderCollator();
        // "Report" and "report" are equal to the collator; the plain comparison settles such ties,
        // so the order, and with it the cut at maxEntries, is the same every time.
        std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
            const int order = collator.compare(a, b);
            return order != 0 ? order < 0 : a < b;
        });

        // Slashes at the ends are trimmed only for building the entries' paths: "/Docs/" gives
        // "Docs/a.txt", and "/" gives just "a.txt". The answer's own "path" repeats what the
        // caller sent.
        QString listed = path;
        while (listed.startsWith(u'/'))
            listed.remove(0, 1);
        while (listed.endsWith(u'/'))
            listed.chop(1);
        JSONArray entries;
        // The cut comes after the sort, so 620 names give the first 500 in order and "truncated"
        // is true; exactly 500 leave it false. Entries past the cut are not looked up.
        const qsizetype shown = std::min<qsizetype>(names.size(), maxEntries);
        entries.reserve(size_t(shown));
        for (qsizetype i = 0; i < shown; ++i) {
            const QString& name = names[i];
            const bool placeholder = isPlaceholder(name);
            const QString entryName = placeholder ? standsFor(name) : name;
            // These values stand when the item vanished after its name was read: it is still
            // listed, as a file with a null date and no size.
            JSONObject entry {
                { QStringLiteral("name"), entryName },
                { QStringLiteral("path"), listed.isEmpty() ? entryName : listed + u'/' + entryName },
                { QStringLiteral("kind"), QStringLiteral("file") },
                { QStringLiteral("modified"), jsonNull },
            };
            // Looked up by the name on disk, not by entryName, which for a placeholder doesn't
            // exist in the folder.
            if (const auto item = reader.entry(QFile::encodeName(name))) {
                const bool isDir = S_ISDIR(item->st_mode);
                entry[QStringLiteral("kind")] = isDir ? QStringLiteral("folder") : QStringLiteral("file");
                entry[QStringLiteral("modified")] = modifiedDate(*item);
                // The size found for a placeholder is that of the placeholder itself, not of the
                // document, so it is left out.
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
    });
}

// The path is taken by value because the coroutine outlives the call that started it. The first
// worker trip settles local files in one go; an item kept in iCloud takes three more steps:
// resolving, waiting for the download without holding a worker during the pauses, and reading.
QCoro::Task<JSONValue> DriveOps::read(QString path, qint64 offset, std::optional<qint64> maxBytes) const
{
    // The worker gets its own copy: this object may be gone by the time a stalled call returns.
    // Named tasks, not temporaries of the co_await: GCC 12 destroys those twice when the task throws.
    const DriveOps ops = *this;
    QCoro::Task<std::optional<JSONValue>> reading
        = Async::onWorker([ops, path, offset, maxBytes] { return ops.readHere(path, offset, maxBytes); });
    if (std::optional<JSONValue> chunk = co_await std::move(reading))
        co_return std::move(*chunk);
    QCoro::Task<QString> resolving = Async::onWorker([ops, path] { return ops.resolve(path); });
    const QString location = co_await std::move(resolving);
    QCoro::Task<void> downloading = download(location, ops.m_cloud, ops.m_pause);
    co_await std::move(downloading);
    // The location found before the download is used again without a new resolve; path serves only
    // the answer and the messages. The wait may be long, and it is the root handle in readChunk
    // that keeps the open inside the root.
    QCoro::Task<JSONValue> readingFetched
        = Async::onWorker([ops, path, location, offset, maxBytes] { return ops.readChunk(path, location, offset, maxBytes); });
    co_return co_await std::move(readingFetched);
}

std::optional<JSONValue> DriveOps::readHere(const QString& path, qint64 offset, std::optional<qint64> maxBytes) const
{
    const QString location = resolve(path);
    if (m_cloud->isCloudItem(location))
        return std::nullopt;
    return readChunk(path, location, offset, maxBytes);
}

// The location must come from resolve; the name checks are not repeated here. A missing item, a
// folder or a special file is left for the caller to tell by kind(), which readChunk turns into
// refusals.
ReadableFile DriveOps::openFile(const QString& location) const
{
    return confined([&] { return ReadableFile::open(*m_folder, below(location)); });
}

JSONValue DriveOps::readChunk(const QString& path, const QString& location, qint64 offset, std::optional<qint64> maxBytes) const
{
    return confined([&] {
        const ReadableFile file = ReadableFile::open(*m_folder, below(location));
        switch (file.kind()) {
        case ReadableFile::Kind::missing:
            refuse(QStringLiteral("No such file in iCloud Drive: %1.").arg(quoted(path)));
        case ReadableFile::Kind::folder:
            refuse(quoted(path) + QStringLiteral(" is a folder. Use drive_list to see what's in it."));
        case ReadableFile::Kind::special:
            refuse(quoted(path) + ReadableFile::specialEnding);
        case ReadableFile::Kind::file:
            break;
        }
        const qint64 size = file.size();
        // A negative offset reads from the beginning, and the answer's "offset" gives the start
        // that was really used.
        const qint64 start = std::max<qint64>(offset, 0);
        // Nothing is asked for by a count of zero or below; it never reaches the read as a size.
        const qint64 wanted = !maxBytes || *maxBytes >= maxReadBytes ? maxReadBytes : std::max<qint64>(*maxBytes, 0);
        const QByteArray bytes = file.read(start, wanted);
        const qint64 got = bytes.size();

        // For a file of 600000 bytes, offset 262144 yields 262144 bytes with 337856 left, so
        // "more" is true; offset 524288 yields the last 75712 and it is false. Testing start <
        // size first keeps the subtraction positive, and start + got is never formed, so a huge
        // offset can't overflow.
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
        return JSONValue(std::move(result));
    });
}

JSONValue DriveOps::write(const QString& path, const QByteArray& data, WriteMode mode) const
{
    // The limit is 400 * 1024 = 409600 bytes, and a file of exactly that size passes. Tested
    // before any look at the disk.
    if (data.size() > maxWriteBytes)
        refuse(QStringLiteral("That file is larger than 400 KB."));
    const QString location = resolve(path);
    if (location == m_root)
        refuse(QStringLiteral("Give a file name."));
    return confined([&] {
        const QString inside = below(location);
        const auto item = m_folder->stat(inside);
        if (item && S_ISDIR(item->st_mode))
            refuse(quoted(path) + QStringLiteral(" is a folder."));
        // After this test replace mode has an item, which replaceFile relies on when it is handed
        // that item's mode below.
        if (mode == WriteMode::replace && !item)
            refuse(quoted(path) + QStringLiteral(" doesn't exist. Use drive_upload to save a new file."));
        // Gives a clear answer in the usual case; the guarantee against overwriting is the rename
        // in createFile, which also covers an item that appears after this look.
        if (mode == WriteMode::create && item)
            refuse(quoted(path) + QStringLiteral(" already exists. Nothing was changed."));
        // For a file at the top the parent is "", which stands for the root folder itself.
        const auto parent = m_folder->stat(parentBelow(inside));
        if (!parent || !S_ISDIR(parent->st_mode))
            refuse(QStringLiteral("The folder for %1 doesn't exist. Create it first.").arg(quoted(path)));

        const FolderItem target = m_folder->item(inside);
        if (mode == WriteMode::create)
            createFile(target, data);
        else
            replaceFile(target, data, item->st_mode);
        return JSONValue::object({
            { QStringLiteral("path"), path },
            { QStringLiteral("bytes"), double(data.size()) },
            { QStringLiteral("saved"), true },
        });
    });
}

// Makes one level only: missing parents are not created, and an existing item of whatever kind is
// a refusal, not a success.
JSONValue DriveOps::mkdir(const QString& path) const
{
    const QString location = resolve(path);
    if (location == m_root)
        refuse(QStringLiteral("Give a folder name."));
    return confined([&] {
        const QString inside = below(location);
        if (m_folder->stat(inside))
            refuse(quoted(path) + QStringLiteral(" already exists."));
        const FolderItem target = m_folder->item(inside);
        // The umask trims 0777. An item that appeared since the look above makes the call fail
        // with EEXIST.
        if (::mkdirat(target.folderFd(), target.name.constData(), 0777) != 0)
            throw FileSystemError(QStringLiteral("Couldn't create the folder"), location, errno);
        // The new entry is flushed before the answer says "created". If that fails an error goes
        // out although the folder is already there.
        if (const int error = DurableFile::syncFolder(target.folderFd()))
            throw FileSystemError(QStringLiteral("Couldn't create the folder"), location, error);
        return JSONValue::object({
            { QStringLiteral("path"), path },
            { QStringLiteral("created"), true },
        });
    });
}

// Both paths have had their links followed by resolve, so what moves is the item a link leads to,
// not the link.
JSONValue DriveOps::move(const QString& from, const QString& to) const
{
    const QString source = resolve(from);
    const QString destination = resolve(to);
    if (source == m_root || destination == m_root)
        refuse(QStringLiteral("The top of iCloud Drive can't be moved."));
    return confined([&] {
        const auto item = m_folder->stat(below(source));
        if (!item)
            refuse(QStringLiteral("No such item in iCloud Drive: %1.").arg(quoted(from)));
        // The added slash limits this to places inside the folder: "Docs" to "Docs/Old" is
        // refused, "Docs" to "Docs2" is not.
        if (S_ISDIR(item->st_mode) && destination.startsWith(source + u'/'))
            refuse(QStringLiteral("A folder can't be moved into itself."));
        // The destination is the full new path, not a folder to drop the item into: with an
        // existing "Archive", "a.txt" must go to "Archive/a.txt". Moving an item onto itself ends
        // here too.
        if (m_folder->stat(below(destination)))
            refuse(quoted(to) + QStringLiteral(" already exists. Nothing was moved."));
        const auto parent = m_folder->stat(parentBelow(below(destination)));
        if (!parent || !S_ISDIR(parent->st_mode))
            refuse(QStringLiteral("The folder for %1 doesn't exist.").arg(quoted(to)));

        NoReplaceMove::move(m_folder->item(below(source)), m_folder->item(below(destination)));
        return JSONValue::object({
            { QStringLiteral("from"), from },
            { QStringLiteral("to"), to },
            { QStringLiteral("moved"), true },
        });
    });
}

// The trash function signals failure only by throwing, so the answer is built once it has
// returned.
JSONValue DriveOps::trashItem(const QString& path) const
{
    const QString location = resolve(path);
    if (location == m_root)
        refuse(QStringLiteral("The top of iCloud Drive can't be deleted."));
    return confined([&] {
        const QString inside = below(location);
        if (!m_folder->stat(inside))
            refuse(QStringLiteral("No such item in iCloud Drive: %1.").arg(quoted(path)));
        m_trash(m_folder->item(inside));
        return JSONValue::object({
            { QStringLiteral("path"), path },
            { QStringLiteral("movedToRecentlyDeleted"), true },
        });
    });
}

// Static and by value, so a wait of many seconds doesn't depend on the DriveOps object that began
// it.
QCoro::Task<void> DriveOps::download(QString location, std::shared_ptr<const CloudItemStatus> cloud, Pause pause)
{
    if (!cloud || !cloud->isCloudItem(location))
        co_return;
    // An older version on this device, or a status that can't be read, is not current.
    if (cloud->isCurrent(location).value_or(false))
        co_return;
    // Asked for once; the loop below only watches. The pause comes before each look, so with half
    // a second and 60 looks the refusal comes after about 30 seconds.
    cloud->startDownloading(location);
    if (!pause)
        pause = halfSecond;
    for (int check = 0; check < downloadChecks; ++check) {
        co_await pause();
        if (cloud->isCurrent(location).value_or(false))
            co_return;
    }
    // Nothing here stops the download that was started, so a later try may find the item already
    // current and return at once.
    refuse(QStringLiteral("The file is still downloading from iCloud. Try again in a minute."));
}

} // namespace tandrel
