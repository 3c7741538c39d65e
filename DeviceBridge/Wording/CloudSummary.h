#pragma once

#include "DeviceBridge/Model/Job.h"

#include <QString>

namespace tandrel {

// The summary a cloud action carries while it waits for approval.
namespace CloudSummary {

// Characters of a summary shown before it is cut.
inline constexpr qsizetype titleLimit = 200;

// The "summary" argument trimmed of white space; empty when it is not text.
QString text(const Job& job);
bool isCut(const QString& summary);

} // namespace CloudSummary

} // namespace tandrel
