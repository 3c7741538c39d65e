/*
 * Puts a StatusMenu into the system tray: the menu's lines become actions, and a triggered action
 * goes back to the menu by its id. A change of the menu rebuilds the actions, and a change of the
 * application palette redraws the icon. Both are set up only if a tray exists when the object is
 * built; otherwise m_icon stays null for its whole life.
 */
#include "Tandrel/Windows/StatusItem.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <cstdio>

namespace tandrel {

namespace {

// The glyph's shape alone, as a template image is: its colour comes from where it is drawn.
QImage glyphMask(int size)
{
    QImage mask(size, size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QSvgRenderer glyph(QStringLiteral(":/assets/StatusGlyph.svg"));
    QPainter painter(&mask);
    glyph.render(&painter, QRectF(0, 0, size, size));
    return mask;
}

QImage tinted(const QImage& mask, const QColor& color)
{
    // The copy shares its pixels until the painter opens on it; it then detaches, so the caller's
    // mask stays intact and can be tinted again.
    QImage image = mask;
    QPainter painter(&image);
    // SourceIn keeps the colour only in proportion to the alpha already there: transparent pixels
    // stay clear and soft edges stay soft.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

} // namespace

StatusItem::StatusItem(StatusMenu& menu, QObject* parent)
    : QObject(parent)
    , m_menu(menu)
    , m_items(std::make_unique<QMenu>())
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        std::fprintf(stderr, "tandrel: this desktop shows no status items, so the app runs without its menu-bar icon\n");
        return;
    }
    m_icon = std::make_unique<QSystemTrayIcon>(icon(QGuiApplication::palette()));
    // The tray icon does not take ownership of the menu. m_items is declared before m_icon and so
    // is destroyed after it, which keeps this pointer valid.
    m_icon->setContextMenu(m_items.get());
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, &StatusItem::activated);
    connect(&m_menu, &StatusMenu::changed, this, &StatusItem::rebuild);
    // The glyph follows the desktop between light and dark.
    qGuiApp->installEventFilter(this);
    rebuild();
    m_icon->show();
}

StatusItem::~StatusItem() = default;

QIcon StatusItem::icon(const QPalette& palette)
{
    const QColor ink = palette.color(QPalette::WindowText);
    const QColor ring = palette.color(QPalette::Window);
    QIcon icon;
    for (const int size : { 16, 22, 24, 32, 44, 64 }) {
        const QImage mask = glyphMask(size);
        QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        const QImage halo = tinted(mask, ring);
        // The ring is the glyph drawn one pixel to each side, at every size. A lone glyph pixel at
        // (5, 5) gives ring pixels at (4, 5), (6, 5), (5, 4) and (5, 6). The ink must come last,
        // or the shifted copies would cover the glyph itself.
        for (const QPoint offset : { QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1) })
            painter.drawImage(offset, halo);
        painter.drawImage(0, 0, tinted(mask, ink));
        painter.end();
        icon.addPixmap(QPixmap::fromImage(drawn));
    }
    return icon;
}

bool StatusItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange && m_icon)
        m_icon->setIcon(icon(QGuiApplication::palette()));
    // The base filter returns false, so the palette event still reaches the application.
    return QObject::eventFilter(watched, event);
}

void StatusItem::activated(QSystemTrayIcon::ActivationReason reason)
{
    // The right button opens the menu by itself; the left one opens the same menu, as in a menu bar.
    if (reason != QSystemTrayIcon::Trigger)
        return;
    // Some platforms report no geometry for a tray icon; the menu then opens at the pointer.
    const QRect at = m_icon->geometry();
    m_items->popup(at.isValid() ? at.bottomLeft() : QCursor::pos());
}

void StatusItem::rebuild()
{
    // Clearing deletes the actions the menu owns, and their connections with them, so a rebuild
    // leaves no doubled triggers.
    m_items->clear();
    for (const StatusMenu::Line& line : m_menu.lines()) {
        // The commands stand apart from the lines that only say how things are.
        if (line.id == QLatin1String("open"))
            m_items->addSeparator();
        QAction* action = m_items->addAction(line.text);
        action->setEnabled(line.enabled);
        // The id is copied into the lambda because line refers into a temporary list that ends
        // with the loop.
        connect(action, &QAction::triggered, this, [this, id = line.id] { m_menu.trigger(id); });
    }
}

} // namespace tandrel
