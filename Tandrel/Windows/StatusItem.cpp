#include "Tandrel/Windows/StatusItem.h"

#include <QIcon>

#include <cstdio>

namespace tandrel {

StatusItem::StatusItem(StatusMenu& menu, QObject* parent)
    : QObject(parent)
    , m_menu(menu)
    , m_items(std::make_unique<QMenu>())
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        std::fprintf(stderr, "tandrel: this desktop shows no status items, so the app runs without its menu-bar icon\n");
        return;
    }
    m_icon = std::make_unique<QSystemTrayIcon>(QIcon(QStringLiteral(":/assets/BrandGlyph.svg")));
    m_icon->setContextMenu(m_items.get());
    connect(&m_menu, &StatusMenu::changed, this, &StatusItem::rebuild);
    rebuild();
    m_icon->show();
}

StatusItem::~StatusItem() = default;

void StatusItem::rebuild()
{
    m_items->clear();
    for (const StatusMenu::Line& line : m_menu.lines()) {
        // The commands stand apart from the lines that only say how things are.
        if (line.id == QLatin1String("open"))
            m_items->addSeparator();
        QAction* action = m_items->addAction(line.text);
        action->setEnabled(line.enabled);
        connect(action, &QAction::triggered, this, [this, id = line.id] { m_menu.trigger(id); });
    }
}

} // namespace tandrel
