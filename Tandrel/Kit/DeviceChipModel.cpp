/*
 * Keeps a copy of this Mac's name for the chip and rereads it when the environment or the saved
 * capture name changes. nameChanged is sent only for a real change, and without an environment the
 * name is empty.
 */
#include "Tandrel/Kit/DeviceChipModel.h"

#include "Tandrel/App/AppModel.h"
#include "Tandrel/Kit/ThisMacName.h"
#include "Tandrel/Settings/CaptureName.h"
#include "Tandrel/Windows/AppEnvironment.h"

namespace tandrel {

void DeviceChipModel::setEnvironment(AppEnvironment* environment)
{
    if (environment == m_environment)
        return;
    disconnect(m_following);
    m_environment = environment;
    if (m_environment)
        m_following = m_environment->followDefault(CaptureName::key, this, [this] { read(); });
    // Read before environmentChanged goes out, so its handlers already see the new name.
    read();
    emit environmentChanged();
}

QString DeviceChipModel::accessibleName() const
{
    return m_name + QStringLiteral(", connection settings");
}

void DeviceChipModel::read()
{
    const QString name = m_environment ? thisMacName(m_environment->model().defaults()) : QString();
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

} // namespace tandrel
