#pragma once

#include "DeviceBridge/Model/JobKind.h"

#include <QSet>
#include <QString>

#include <vector>

namespace tandrel {

// What the device library fixes about Apple Health jobs on the iPhone: the kinds and their sets, the
// rule of which of them ask the person first, and the names and texts that the Health store
// executor and the app share.
namespace Health {

inline const QString capability = QStringLiteral("health");
inline const QString switchKey = QStringLiteral("settings.service.health");
inline const QString consentKey = QStringLiteral("settings.health.consent");
inline const QString alwaysAllowReadsKey = QStringLiteral("settings.health.always_allow_reads");
// The argument in which the AI agent names itself.
inline const QString requesterArg = QStringLiteral("requested_by");
// Where items written to Health record their source.
inline const QString sourceMetadataKey = QStringLiteral("TandrelSource");
inline constexpr qsizetype maxResultBytes = 400000;
inline constexpr qsizetype maxFHIRBytes = 20000;
inline const QString lockedMessage = QStringLiteral(
    "The iPhone is locked, and Apple keeps Health data unreadable until it is unlocked. Ask the user to unlock "
    "their iPhone and try again.");
inline const QString unavailableMessage = QStringLiteral("Apple Health isn't available on this device.");

const std::vector<JobKind>& readKinds();
const QSet<JobKind>& writeKinds();
const std::vector<JobKind>& guideKinds();
// Reads of clinical data: they ask even when reads are always allowed.
const QSet<JobKind>& clinicalReadKinds();
// Never ask on their own account.
const QSet<JobKind>& unaskedKinds();
// The reads in their order, the writes by wire name, then the guide.
std::vector<JobKind> allKinds();

// Whether a job of the kind asks the person first. A kind from outside Health is treated as a read.
bool asks(const JobKind& kind, bool alwaysAllowReads);

} // namespace Health

} // namespace tandrel
