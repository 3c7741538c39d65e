#pragma once

#include <optional>

namespace tandrel {

// How one job kind is approved: whether it asks although the service did not flag it, and which
// remembered allowances may let it run without asking.
struct ApprovalRule {
    bool alwaysAsk = true;
    bool allowsAlwaysAllow = false;
    // Seconds of a time-limited allowance that may be granted; none: no such allowance.
    std::optional<double> allowWindow;

    bool operator==(const ApprovalRule&) const = default;

    // The service's needs-confirmation flag decides.
    static ApprovalRule serverFlag() { return { false, false, std::nullopt }; }
    static ApprovalRule alwaysAskRule() { return { true, false, std::nullopt }; }
    static ApprovalRule askUnlessAlwaysAllowed() { return { true, true, std::nullopt }; }
    static ApprovalRule askUnlessAllowedFor(double seconds) { return { true, false, seconds }; }
};

enum class ApprovalVerdict { run, ask, declined };

} // namespace tandrel
