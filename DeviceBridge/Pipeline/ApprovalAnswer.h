#pragma once

namespace tandrel {

// A person's answer to an approval question.
struct ApprovalAnswer {
    enum class Kind {
        approve,
        decline,
        cancelled, // the question ended without an answer
        noApprovalScreen, // this device cannot show the question
    };
    Kind kind = Kind::cancelled;
    // Only for approve: remember the answer (for good, or for the allowance window).
    bool alwaysAllow = false;

    static ApprovalAnswer approve(bool alwaysAllow = false) { return { Kind::approve, alwaysAllow }; }
    static ApprovalAnswer decline() { return { Kind::decline }; }
    static ApprovalAnswer cancelled() { return { Kind::cancelled }; }
    static ApprovalAnswer noApprovalScreen() { return { Kind::noApprovalScreen }; }

    bool operator==(const ApprovalAnswer& other) const
    {
        return kind == other.kind && (kind != Kind::approve || alwaysAllow == other.alwaysAllow);
    }
};

} // namespace tandrel
