#pragma once

#include "DeviceBridge/Model/ErrorCode.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/JobStage.h"

#include <QString>

#include <optional>

namespace tandrel {

// The answer to one job. `code` stays text so that a result with a code this version does not know
// is still read and passed on.
struct JobResult {
    QString jobId;
    bool ok = false;
    std::optional<JSONValue> result;
    std::optional<QString> error;
    std::optional<QString> code;

    static JobResult success(const QString& jobId, const JSONValue& result);
    static JobResult failure(const QString& jobId, const QString& message, ErrorCode code);
    // The answer for a job this device claimed but never finished.
    static JobResult stalled(const QString& jobId, std::optional<JobStage> stage = std::nullopt);

    // These texts reach the AI agent word for word.
    static const QString declinedText;
    static const QString noApprovalScreenText;
    static const QString unrecordedText;
    static const QString stalledText;

    bool operator==(const JobResult&) const = default;
    static JobResult fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

inline const QString JobResult::declinedText = QStringLiteral("The user declined.");
inline const QString JobResult::noApprovalScreenText = QStringLiteral(
    "Not run: this version of Tandrel doesn't approve actions on the device. Whether an action waits for the "
    "person is set in the AI agent's connector settings, so the server should send it to run without a tap.");
inline const QString JobResult::unrecordedText = QStringLiteral(
    "Not done: this device could not save its job record, so it did not make the change. Nothing was "
    "changed. It is safe to ask again.");
inline const QString JobResult::stalledText = QStringLiteral(
    "This device took the job but did not finish it in time. It may or may not have been done: check "
    "before asking again.");

} // namespace tandrel
