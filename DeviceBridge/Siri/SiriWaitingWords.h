#pragma once

#include "DeviceBridge/Model/Job.h"

#include <QString>

namespace tandrel {

// The short title by which a job that waits for the person is named.
namespace SiriWaitingWords {

// `text` is the title of the kinds that describe themselves (Home, Apple TV, the Mac's apps, the
// player's controls and speakers).
QString title(const Job& job, const QString& text);

} // namespace SiriWaitingWords

} // namespace tandrel
