#pragma once

#include "DeviceBridge/Services/AppleService.h"
#include "Tandrel/Settings/MacSettings.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace tandrel {

class AppModel;

// A flip of an Apple service's switch from a pane: the settings store it (asking macOS for access
// first where the service needs it) and only a stored change is announced. The task touches only
// the model, so a pane closed meanwhile is safe.
QCoro::Task<void> applyServiceSwitch(QPointer<AppModel> model, AppleService service, bool on);
// The same for one of the person's other switches.
QCoro::Task<void> applySettingSwitch(QPointer<AppModel> model, MacSettings::Switch which, bool on);

} // namespace tandrel
