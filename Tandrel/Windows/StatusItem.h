#pragma once

#include "Tandrel/Windows/StatusMenu.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

namespace tandrel {

// The status item in the menu bar (the desktop's tray): the app's icon with the status menu, drawn
// anew whenever the menu changes. Without a tray host it says so once and the app runs on without it.
class StatusItem : public QObject {
    Q_OBJECT
public:
    explicit StatusItem(StatusMenu& menu, QObject* parent = nullptr);
    ~StatusItem() override;

private:
    void rebuild();

    StatusMenu& m_menu;
    std::unique_ptr<QMenu> m_items;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace tandrel
