#pragma once

#include "Tandrel/Settings/MacSettings.h"

#include <QObject>

#include <QtQml/qqml.h>

namespace tandrel {

// The switches as the windows read them (AppEnvironment.settings.appControl, ...); the core keeps
// no Qt Quick knowledge of its own.
struct MacSettingsQml {
    Q_GADGET
    QML_FOREIGN(tandrel::MacSettings)
    QML_ANONYMOUS
};

} // namespace tandrel
