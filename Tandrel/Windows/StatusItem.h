#pragma once

#include "Tandrel/Windows/StatusMenu.h"

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPalette>
#include <QSystemTrayIcon>

#include <memory>

namespace tandrel {

// The status item in the menu bar (the desktop's tray): a template-style glyph with the status menu,
// which a click of either button opens, drawn anew whenever the menu changes. Without a tray host it
// says so once and the app runs on without it.
class StatusItem : public QObject {
    Q_OBJECT
public:
    explicit StatusItem(StatusMenu& menu, QObject* parent = nullptr);
    ~StatusItem() override;

    // The one-colour glyph in the palette's text colour, ringed in its window colour, so that it
    // reads on a light panel and on a dark one; at the sizes trays ask for.
    static QIcon icon(const QPalette& palette);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void activated(QSystemTrayIcon::ActivationReason reason);

    StatusMenu& m_menu;
    std::unique_ptr<QMenu> m_items;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace tandrel
