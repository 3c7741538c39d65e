#include "Tandrel/Settings/CaptureName.h"

#include "DeviceBridge/Model/PerceivedText.h"

namespace tandrel {

QString CaptureName::resolve(const std::optional<QString>& override, const std::optional<QString>& system)
{
    if (override) {
        if (const QString name = override->trimmed(); !name.isEmpty())
            return PerceivedText::prefix(name, overrideLimit);
    }
    if (system) {
        if (const QString name = system->trimmed(); !name.isEmpty())
            return name;
    }
    return QStringLiteral("This Mac");
}

} // namespace tandrel
