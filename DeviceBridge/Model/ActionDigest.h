#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/JobKind.h"

#include <QString>

namespace tandrel {

struct Job;

// Binds a decision to exactly one action: the SHA-256 of the JavaScript-compatible text of
// [job id, kind, arguments], which the service computes the same way.
namespace ActionDigest {

QString canonicalString(const QString& id, const JobKind& kind, const JSONObject& args);
QString compute(const QString& id, const JobKind& kind, const JSONObject& args);
QString compute(const Job& job);

} // namespace ActionDigest

} // namespace tandrel
