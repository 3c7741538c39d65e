#pragma once

#include "Platform/LoginItemService.h"

#include <QString>
#include <QStringList>

namespace tandrel {

// A login item as a freedesktop autostart entry: "<folder>/<fileName>" naming the program and its
// arguments. Nothing here waits for an approval.
class AutostartEntry : public LoginItemService {
public:
    struct Entry {
        QString fileName;
        QString name;
        // An absolute path.
        QString program;
        QStringList arguments;
    };

    AutostartEntry(QString folder, Entry entry);

    // "$XDG_CONFIG_HOME/autostart".
    static QString folderOfThisProcess();
    QString path() const;
    // Our entry exists and is not hidden.
    bool isRegistered() const override;
    bool needsApproval() const override { return false; }
    void registerItem() override;
    void unregisterItem() override;
    // The autostart folder.
    QUrl managementPage() const override;

private:
    QString m_folder;
    Entry m_entry;
};

} // namespace tandrel
