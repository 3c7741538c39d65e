/*
 * Opens the AirDrop window for the one file a job names and reports that the window opened, not
 * that the file arrived. precheck refuses a job that names no attachment or several files. run
 * resolves the attachment through m_sources, passes its path to m_share and builds the result. The
 * share can be replaced through the constructor; otherwise shareViaAirDrop does the work.
 */
#include "MacBridge/AirDrop/AirDropExecutor.h"

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Photos/PhotoExport.h"
#include "DeviceBridge/Wording/MessageWords.h"
#include "DeviceBridge/Wording/ServiceText.h"

#include <QFileInfo>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

const QString AirDropExecutor::capability = u"airdrop"_s;
const QString AirDropExecutor::giveOneText = u"Give one “file”, “photo” or “path” to AirDrop."_s;
const QString AirDropExecutor::nothingText = u"Nothing to AirDrop."_s;
const QString AirDropExecutor::unavailableText = u"AirDrop isn't available on this Mac."_s;
const QString AirDropExecutor::cannotSendNowText
    = u"AirDrop can't send this now. The user can check that AirDrop and Bluetooth are on."_s;
const QString AirDropExecutor::note
    = u"The user picks the nearby device in the AirDrop window on the Mac. This doesn't confirm that the file arrived."_s;

// An empty Share tests false and is replaced, so m_share can be called without a check. The lambda
// leaves the service to its default argument, which is evaluated anew on each share.
AirDropExecutor::AirDropExecutor(AttachmentSources sources, Share share)
    : m_sources(std::move(sources))
    , m_share(share ? std::move(share) : Share([](QString file) { return shareViaAirDrop(std::move(file)); }))
{
}

std::vector<JobKind> AirDropExecutor::kinds() const
{
    return { JobKind::airdropSend };
}

QStringList AirDropExecutor::capabilities() const
{
    return { capability };
}

QCoro::Task<void> AirDropExecutor::precheck(const Job& job)
{
    const Args args(job);
    if (!MessageWords::attachment(args))
        throw ExecutorError(giveOneText, ErrorCode::failed);
    AttachmentSources::refuseSeveralFiles(args);
    // Makes this a coroutine, so the errors above reach the caller through the returned task.
    co_return;
}

QCoro::Task<JSONValue> AirDropExecutor::run(const Job& job)
{
    QCoro::Task<std::optional<AttachmentSources::File>> resolving = m_sources.resolve(Args(job));
    const std::optional<AttachmentSources::File> file = co_await std::move(resolving);
    if (!file)
        throw ExecutorError(nothingText, ErrorCode::failed);
    // A shared file stays where it is, open as it was checked: the AirDrop window reads it once the
    // person picks a device. A share that failed leaves nobody to read a photo exported for it.
    std::exception_ptr failed;
    // Catches every type, since a supplied share may throw anything; the same exception goes on to
    // the caller once the exported file has been dealt with.
    try {
        QCoro::Task<void> sharing = m_share(file->path);
        co_await std::move(sharing);
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        PhotoExport::removeExported(file->path);
        std::rethrow_exception(failed);
    }
    // Only the file name is reported: "/a/b/Cat.jpg" gives "Cat.jpg", without its folders.
    co_return JSONObject {
        { u"airdrop_window_opened"_s, true },
        { u"file"_s, QFileInfo(file->path).fileName() },
        { u"note"_s, note },
    };
}

QCoro::Task<QString> AirDropExecutor::describe(const Job& job)
{
    co_return ServiceText::describe(job);
}

QCoro::Task<ApprovalDetail> AirDropExecutor::approvalDetail(const Job& job)
{
    // Shows the attachment as the job words it; nothing is resolved or exported before approval.
    const QString file = MessageWords::attachment(Args(job)).value_or(QString());
    co_return ApprovalDetail {
        u"File: "_s + file + u"\n\nAfter you approve, AirDrop opens on this Mac and you pick the nearby device."_s,
        std::nullopt,
        {},
    };
}

// Asks the service whether it can take the file before handing it over. The task ends when perform
// returns and waits for no outcome, so a finished task says nothing about delivery.
QCoro::Task<void> AirDropExecutor::shareViaAirDrop(QString file, std::shared_ptr<SharingService> service)
{
    if (!service)
        throw ExecutorError(unavailableText, ErrorCode::failed);
    if (!service->canPerform(file))
        throw ExecutorError(cannotSendNowText, ErrorCode::failed);
    service->perform(file);
    co_return;
}

} // namespace tandrel
