#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace tandrel {

class Defaults;
class SwitchStore;

// The folders the person shared: the list under "bridge.sharedFolders" in the user defaults, each
// folder counting only while its signed switch "folder." + path is on, so that a folder cannot be
// shared by editing the defaults alone.
class FolderGrants {
public:
    static const QString defaultsKey;
    using Switches = std::function<std::shared_ptr<SwitchStore>()>;

    FolderGrants(std::shared_ptr<Defaults> defaults, Switches switches, const QString& home);

    static QString switchKey(const QString& canonicalPath);

    // Canonical paths in stored order, only those switched on that may still be shared.
    QStringList all() const;
    // Throws ActionError with the reason when the folder may not be shared, and the switch store's
    // error when its switch cannot be turned on.
    void add(const QString& path);
    // Never fails: the switch goes off as far as the store allows, and the path leaves the list.
    void remove(const QString& canonicalPath);

private:
    QStringList stored() const;

    std::shared_ptr<Defaults> m_defaults;
    Switches m_switches;
    QString m_home;
    mutable std::mutex m_lock;
};

} // namespace tandrel
