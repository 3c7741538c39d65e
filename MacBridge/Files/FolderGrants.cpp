#include "MacBridge/Files/FolderGrants.h"

#include "MacBridge/Switches/SwitchStore.h"
#include "MacKit/Actions/ActionError.h"
#include "MacKit/Files/FileAccess.h"
#include "Platform/Defaults.h"

namespace tandrel {

const QString FolderGrants::defaultsKey = QStringLiteral("bridge.sharedFolders");

FolderGrants::FolderGrants(std::shared_ptr<Defaults> defaults, Switches switches, const QString& home)
    : m_defaults(std::move(defaults))
    , m_switches(std::move(switches))
    , m_home(home)
{
}

QString FolderGrants::switchKey(const QString& canonicalPath)
{
    return QStringLiteral("folder.") + canonicalPath;
}

QStringList FolderGrants::stored() const
{
    return m_defaults->stringList(defaultsKey).value_or(QStringList());
}

QStringList FolderGrants::all() const
{
    const auto switches = m_switches();
    QStringList folders;
    for (const QString& path : stored()) {
        if (switches->isOn(switchKey(path)) && !FileAccess::grantRefusal(path, m_home))
            folders << path;
    }
    return folders;
}

void FolderGrants::add(const QString& path)
{
    if (const auto refusal = FileAccess::grantRefusal(path, m_home))
        throw ActionError(*refusal);
    const QString canonical = FileAccess::canonical(path);
    m_switches()->set(switchKey(canonical), true);
    std::lock_guard lock(m_lock);
    QStringList folders = stored();
    folders << canonical;
    folders.removeDuplicates();
    folders.sort();
    m_defaults->setValue(defaultsKey, folders);
}

void FolderGrants::remove(const QString& canonicalPath)
{
    try {
        m_switches()->set(switchKey(canonicalPath), false);
    } catch (...) {
        // The path leaves the list all the same, and a folder off the list is not shared.
    }
    std::lock_guard lock(m_lock);
    QStringList folders = stored();
    folders.removeAll(canonicalPath);
    m_defaults->setValue(defaultsKey, folders);
}

} // namespace tandrel
