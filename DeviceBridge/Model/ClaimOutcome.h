#pragma once

#include "DeviceBridge/Model/Job.h"

#include <optional>

namespace tandrel {

// How the service answered a claim: the claimed job, a refusal (another device has it, or it is no
// longer waiting), or no answer at all.
struct ClaimOutcome {
    enum class Case { claimed, refused, unreachable };
    Case outcome = Case::unreachable;
    std::optional<Job> job; // only when claimed

    static ClaimOutcome claimed(Job job) { return { Case::claimed, std::move(job) }; }
    static ClaimOutcome refused() { return { Case::refused, std::nullopt }; }
    static ClaimOutcome unreachable() { return { Case::unreachable, std::nullopt }; }
    bool operator==(const ClaimOutcome&) const = default;
};

} // namespace tandrel
