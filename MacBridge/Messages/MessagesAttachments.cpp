// Handing over an attachment someone sent: found through the history, kept to the attachments
// folder, pictures made small enough by the image converter.
#include "DeviceBridge/Async/Worker.h"
#include "DeviceBridge/Files/ReadableFile.h"
#include "DeviceBridge/Files/RootFolder.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "MacBridge/Messages/ChatStatements.h"
#include "MacBridge/Messages/MessagesExecutor.h"
#include "MacKit/Actions/MacActions.h"
#include "MacKit/Files/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

const QString MessagesExecutor::badAttachmentIdText = u"That isn't an attachment id from messages_read."_s;
const QString MessagesExecutor::noAttachmentText = u"No attachment with that id."_s;
const QString MessagesExecutor::outsideAttachmentsText
    = u"That attachment isn't in Messages' attachments folder, so Tandrel won't open it."_s;
const QString MessagesExecutor::attachmentNotHereText
    = u"That attachment isn't on this Mac (it may still be in iCloud). The user can open it in Messages to download it."_s;
const QString MessagesExecutor::attachmentIsFolderText = u"That attachment is a folder, not a file, so Tandrel doesn't hand it over."_s;
const QString MessagesExecutor::unopenableImageText = u"That image could not be opened on this Mac."_s;
const QString MessagesExecutor::imageTooLargeText = u"That image is too large to hand over."_s;

namespace {

const QString attachmentsFolder = u"Library/Messages/Attachments"_s;
constexpr int sidesTried[] = { 1600, 1024, 640 };
constexpr double converterLimit = 30; // seconds a run of the converter may take

[[noreturn]] void refuse(const QString& message)
{
    throw ExecutorError(message, ErrorCode::failed);
}

// "a" and a positive whole decimal number, as a read of messages writes attachment ids.
std::optional<qint64> attachmentNumber(const QString& id)
{
    const QStringView digits = QStringView(id).mid(1);
    if (!id.startsWith(u'a') || digits.isEmpty()
        || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    return ok && number > 0 ? std::optional(number) : std::nullopt;
}

const QString* text(const JSONObject& row, const QString& key)
{
    const auto found = row.find(key);
    return found == row.end() ? nullptr : found->second.string();
}

QByteArray readPlain(const AttachmentSources::File& file)
{
    const qint64 size = file.opened->size();
    if (size > MessagesExecutor::attachmentLimit) {
        refuse(u"That attachment is "_s + QString::number(size / 1024) + u" KB, more than the "_s
            + QString::number(MessagesExecutor::attachmentLimit / 1024)
            + u" KB your AI agent can be handed. The user can save it from Messages."_s);
    }
    // No more than the size that was tested, should the file grow meanwhile.
    return file.opened->read(0, size);
}

// Removes the converter's output however the conversion ends.
struct RemovedAtEnd {
    QString path;
    ~RemovedAtEnd() { QFile::remove(path); }
};

} // namespace

AttachmentSources::File MessagesExecutor::localAttachment(const QString& stored, const QString& home)
{
    const QString named = stored.startsWith(u"~/"_s) ? home + stored.mid(1) : stored;
    const QString path = FileAccess::canonical(named);
    const QString folder = FileAccess::canonical(QDir(home).filePath(attachmentsFolder)) + u'/';
    if (!path.startsWith(folder))
        refuse(outsideAttachmentsText);
    try {
        // Through a handle on the attachments folder, so a link swapped in since the check can't lead out.
        ReadableFile opened = ReadableFile::open(RootFolder(folder), path.mid(folder.size()));
        switch (opened.kind()) {
        case ReadableFile::Kind::missing:
            refuse(attachmentNotHereText);
        case ReadableFile::Kind::folder:
            refuse(attachmentIsFolderText);
        case ReadableFile::Kind::special:
            refuse(u"That attachment"_s + ReadableFile::specialEnding);
        case ReadableFile::Kind::file:
            break;
        }
        return { path, std::make_shared<const ReadableFile>(std::move(opened)) };
    } catch (const RootFolder::Escape&) {
        refuse(outsideAttachmentsText);
    }
}

QCoro::Task<JSONValue> MessagesExecutor::readAttachment(Args args) const
{
    const std::optional<qint64> number = attachmentNumber(args.need(u"id"_s));
    if (!number)
        refuse(badAttachmentIdText);
    QCoro::Task<std::vector<JSONObject>> querying = m_store->rows(ChatStatements::attachment(*number));
    const std::vector<JSONObject> rows = co_await std::move(querying);
    const QString* stored = rows.empty() ? nullptr : text(rows.front(), u"file"_s);
    if (!stored)
        refuse(noAttachmentText);
    const QString* mime = text(rows.front(), u"mime"_s);
    const QString type = mime ? *mime : u"application/octet-stream"_s;
    const QString* storedName = text(rows.front(), u"name"_s);

    QCoro::Task<AttachmentSources::File> finding
        = Async::onWorker([stored = *stored, home = m_home] { return localAttachment(stored, home); });
    const AttachmentSources::File file = co_await std::move(finding);
    const QString name = storedName ? *storedName : QFileInfo(file.path).fileName();

    if (type.startsWith(u"image/"_s)) {
        // The converter opens the path itself; it runs with a time limit, so a pipe swapped in
        // since the check holds it no longer than that.
        QCoro::Task<QByteArray> shrinking = shrinkImage(file.path);
        const QByteArray jpeg = co_await std::move(shrinking);
        co_return JSONObject { { u"image"_s, QString::fromLatin1(jpeg.toBase64()) }, { u"mimeType"_s, u"image/jpeg"_s },
            { u"name"_s, name }, { u"untrusted"_s, true } };
    }
    QCoro::Task<QByteArray> reading = Async::onWorker([file] { return readPlain(file); });
    const QByteArray bytes = co_await std::move(reading);
    co_return JSONObject { { u"base64"_s, QString::fromLatin1(bytes.toBase64()) }, { u"mime_type"_s, type },
        { u"name"_s, name }, { u"bytes"_s, file.opened->size() }, { u"untrusted"_s, true } };
}

QCoro::Task<QByteArray> MessagesExecutor::shrinkImage(QString file) const
{
    const RemovedAtEnd output { QDir(QDir::tempPath()).filePath(u"td-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".jpg"_s) };
    const QString converter = m_actions->programPath(u"sips"_s);
    for (const int side : sidesTried) {
        const QStringList arguments { u"-s"_s, u"format"_s, u"jpeg"_s, u"-s"_s, u"formatOptions"_s, u"70"_s, u"-Z"_s,
            QString::number(side), file, u"--out"_s, output.path };
        QCoro::Task<ProcessRunner::Output> running = m_actions->runner().run(converter, arguments, std::nullopt, converterLimit);
        const ProcessRunner::Output converted = co_await std::move(running);
        if (converted.status != 0 || converted.timedOut || converted.stopped)
            refuse(unopenableImageText);
        QCoro::Task<std::optional<QByteArray>> reading = Async::onWorker([path = output.path]() -> std::optional<QByteArray> {
            QFile jpeg(path);
            if (!jpeg.open(QIODevice::ReadOnly))
                return std::nullopt;
            return jpeg.readAll();
        });
        const std::optional<QByteArray> jpeg = co_await std::move(reading);
        if (!jpeg)
            refuse(unopenableImageText);
        if (jpeg->size() < imageLimit)
            co_return *jpeg;
    }
    refuse(imageTooLargeText);
}

} // namespace tandrel
