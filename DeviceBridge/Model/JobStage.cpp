#include "DeviceBridge/Model/JobStage.h"

namespace tandrel {

namespace {

constexpr WireName<JobStage> names[] {
    { JobStage::taken, u"taken" },
    { JobStage::waitingForTap, u"waiting_for_tap" },
    { JobStage::running, u"running" },
};

} // namespace

std::span<const WireName<JobStage>> wireNames(JobStage)
{
    return names;
}

QString stalledWords(JobStage stage)
{
    switch (stage) {
    case JobStage::taken:
        return QStringLiteral("It stopped before the action started, so nothing was changed.");
    case JobStage::waitingForTap:
        return QStringLiteral("It stopped while waiting for a tap on this device, so nothing was changed.");
    case JobStage::running:
        break;
    }
    return QStringLiteral("It stopped while the action was running.");
}

} // namespace tandrel
