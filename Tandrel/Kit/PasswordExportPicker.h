#pragma once

#include "DeviceBridge/Drive/DesktopTrash.h"
#include "MacBridge/Keychain/PasswordExportPicking.h"
#include "Tandrel/Kit/Dialogs.h"

#include <functional>
#include <memory>

namespace tandrel {

// Asks the person for a Passwords export through an open panel, and after the check offers to
// move the file, which holds every password in plain text, to the Trash.
class PasswordExportPicker : public PasswordExportPicking {
public:
    static Dialogs::Panel panel();
    static Dialogs::Alert alert(const QString& path);

    // `activate` brings the app forward before the panel opens.
    PasswordExportPicker(std::shared_ptr<Dialogs> dialogs, std::function<void()> activate, DesktopTrash trash = DesktopTrash());

    QCoro::Task<std::optional<QString>> pickExport() override;
    QCoro::Task<bool> offerTrash(QString path) override;

private:
    std::shared_ptr<Dialogs> m_dialogs;
    std::function<void()> m_activate;
    DesktopTrash m_trash;
};

} // namespace tandrel
