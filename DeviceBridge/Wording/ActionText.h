#pragma once

#include "DeviceBridge/Model/Job.h"

#include <QString>

namespace tandrel {

// The one-line imperative description of a job, for executors that do not describe their own.
namespace ActionText {

QString generic(const Job& job);

} // namespace ActionText

} // namespace tandrel
