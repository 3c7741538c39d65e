#pragma once

#include "DeviceBridge/Model/WireEnum.h"

#include <QString>

namespace tandrel {

// How far a claimed job got before its answer; the ledger records it, a stalled answer words it.
enum class JobStage { taken, waitingForTap, running };

std::span<const WireName<JobStage>> wireNames(JobStage);

// The sentence that tells the AI agent what a job left at that stage did.
QString stalledWords(JobStage stage);

} // namespace tandrel
