#pragma once

#include "DeviceBridge/Pipeline/JobExecutor.h"
#include "MacBridge/Framework/MacDescribing.h"
#include "MacBridge/Messages/AttachmentSources.h"
#include "Platform/SharingService.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace tandrel {

// Sends by AirDrop: finds the file the job names and opens the AirDrop window for it; the person
// picks the nearby device there. Holds nothing between jobs.
class AirDropExecutor : public JobExecutor, public MacDescribing {
public:
    // Opens the AirDrop window for a local file; callable from any job.
    using Share = std::function<QCoro::Task<void>(QString file)>;

    static const QString capability;
    static const QString giveOneText;
    static const QString nothingText;
    static const QString unavailableText;
    static const QString cannotSendNowText;
    static const QString note;

    // Without a share, shareViaAirDrop with the platform's service.
    explicit AirDropExecutor(AttachmentSources sources, Share share = {});

    std::vector<JobKind> kinds() const override;
    QStringList capabilities() const override;
    QCoro::Task<JSONValue> run(const Job& job) override;
    QCoro::Task<void> precheck(const Job& job) override;
    QCoro::Task<QString> describe(const Job& job) override;
    QCoro::Task<ApprovalDetail> approvalDetail(const Job& job) override;

    // Hands the file to the sharing service, none meaning this machine has no AirDrop.
    static QCoro::Task<void> shareViaAirDrop(QString file, std::shared_ptr<SharingService> service = SharingService::airDrop());

private:
    AttachmentSources m_sources;
    Share m_share;
};

} // namespace tandrel
