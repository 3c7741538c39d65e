/*
 * Picks the name for this Mac from the stored choice and a host name, either passed in or read
 * from the system.
 */
#include "Tandrel/Kit/ThisMacName.h"

#include "Platform/Defaults.h"
#include "Tandrel/Settings/CaptureName.h"

#include <QSysInfo>

namespace tandrel {

QString thisMacName(const Defaults& defaults, const std::optional<QString>& hostName)
{
    return CaptureName::resolve(defaults.stringValue(CaptureName::key), hostName);
}

QString thisMacName(const Defaults& defaults)
{
    return thisMacName(defaults, QSysInfo::machineHostName());
}

} // namespace tandrel
