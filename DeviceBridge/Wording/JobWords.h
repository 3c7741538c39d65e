#pragma once

#include "DeviceBridge/Model/JobKind.h"

#include <QString>

namespace tandrel {

// The service word that heads an activity line ("Shortcuts: Morning").
namespace JobWords {

QString area(const JobKind& kind);
// The area, ": ", and the detail unchanged.
QString line(const JobKind& kind, const QString& detail);

} // namespace JobWords

} // namespace tandrel
