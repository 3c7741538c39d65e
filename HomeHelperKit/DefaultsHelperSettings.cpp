/*
 * Reads and writes two yes-or-no settings straight through to the shared Defaults store, each
 * under its own key and with no copy held here.
 */
#include "HomeHelperKit/DefaultsHelperSettings.h"

namespace tandrel {

bool DefaultsHelperSettings::runsHome() const
{
    return m_defaults->boolValue(QString::fromLatin1(key)).value_or(false);
}

void DefaultsHelperSettings::setRunsHome(bool on)
{
    m_defaults->setValue(QString::fromLatin1(key), on);
}

bool DefaultsHelperSettings::confirmed() const
{
    return m_defaults->boolValue(QString::fromLatin1(confirmedKey)).value_or(false);
}

void DefaultsHelperSettings::setConfirmed(bool confirmed)
{
    m_defaults->setValue(QString::fromLatin1(confirmedKey), confirmed);
}

} // namespace tandrel
