/*
 * Turns a symbol's name into the path of an SVG resource and paints that drawing in one colour, or
 * a crossed box when the name has none. setName resolves the path once into m_file, which known,
 * describe and paint share. A change of name or colour leads to a repaint through its signal,
 * which the constructor ties to update.
 */
#include "TandrelDesign/Painting/TandrelSymbol.h"

#include "TandrelDesign/Painting/TandrelVectorImage.h"

#include <QDataStream>
#include <QPainter>
#include <QSvgRenderer>

namespace TandrelSymbols {

// Built on the first call and shared afterwards. Listing a name here is what makes file return a
// path for it, without a check that the SVG exists, so a new entry needs its drawing in the
// resources too.
const QStringList& names()
{
    // Risks, then places, then authentication, then the abilities of a connect request, then what
    // the approval, activity, sign-in and connect components draw, then the app's windows.
    static const QStringList table {
        QStringLiteral("eye"),
        QStringLiteral("slider.horizontal.3"),
        QStringLiteral("paperplane"),
        QStringLiteral("lock.shield"),
        QStringLiteral("nosign"),
        QStringLiteral("envelope"),
        QStringLiteral("calendar"),
        QStringLiteral("person.crop.circle"),
        QStringLiteral("checklist"),
        QStringLiteral("note.text"),
        QStringLiteral("folder"),
        QStringLiteral("photo.on.rectangle"),
        QStringLiteral("house"),
        QStringLiteral("bolt"),
        QStringLiteral("message"),
        QStringLiteral("safari"),
        QStringLiteral("laptopcomputer"),
        QStringLiteral("faceid"),
        QStringLiteral("touchid"),
        QStringLiteral("opticid"),
        QStringLiteral("lock"),
        QStringLiteral("icloud"),
        QStringLiteral("ipad.and.iphone"),
        QStringLiteral("wallet.pass"),
        QStringLiteral("location"),
        QStringLiteral("music.note"),
        QStringLiteral("key"),
        QStringLiteral("dot.radiowaves.left.and.right"),
        QStringLiteral("checkmark"),
        QStringLiteral("clock"),
        QStringLiteral("xmark"),
        QStringLiteral("exclamationmark"),
        QStringLiteral("hourglass"),
        QStringLiteral("person.badge.key"),
        QStringLiteral("chevron.left.forwardslash.chevron.right"),
        QStringLiteral("g.circle"),
        QStringLiteral("desktopcomputer"),
        QStringLiteral("iphone"),
        QStringLiteral("chevron.right"),
        QStringLiteral("pause.circle"),
        QStringLiteral("pause.circle.fill"),
        QStringLiteral("switch.2"),
        QStringLiteral("list.bullet"),
        QStringLiteral("sparkles"),
        QStringLiteral("gearshape"),
        QStringLiteral("link"),
        QStringLiteral("link.badge.plus"),
        QStringLiteral("info.circle"),
        QStringLiteral("checkmark.seal"),
        QStringLiteral("exclamationmark.triangle"),
        QStringLiteral("hand.raised"),
        QStringLiteral("trash"),
        QStringLiteral("appletv"),
        QStringLiteral("folder.badge.plus"),
        QStringLiteral("plus"),
    };
    return table;
}

QString file(const QString& name)
{
    // The match is exact and case-sensitive: "eye" gives ":/TandrelDesign/Symbols/eye.svg", while
    // "Eye" and an empty name give an empty path.
    if (!names().contains(name))
        return {};
    return QStringLiteral(":/TandrelDesign/Symbols/%1.svg").arg(name);
}

} // namespace TandrelSymbols

TandrelSymbol::TandrelSymbol(QQuickItem* parent)
    : TandrelCachedPaint(parent)
{
    connect(this, &TandrelSymbol::nameChanged, this, [this] { update(); });
    connect(this, &TandrelSymbol::colorChanged, this, [this] { update(); });
}

void TandrelSymbol::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    // Resolved before the signal goes out, since known also notifies through nameChanged and is
    // answered from m_file.
    m_file = TandrelSymbols::file(name);
    if (m_file.isEmpty() && !name.isEmpty())
        qWarning("TandrelSymbol: no drawing for the symbol \"%s\"", qPrintable(name));
    emit nameChanged();
}

void TandrelSymbol::describe(QDataStream& look) const
{
    // The path is written rather than the name, so two unknown names give the same look, just as
    // they paint the same crossed box.
    look << m_file << m_color;
}

void TandrelSymbol::paint(QPainter* painter, const QRectF& bounds) const
{
    QRectF square = bounds;
    const qreal side = std::min(square.width(), square.height());
    if (side <= 0)
        return;
    square.setSize({ side, side });
    // setSize keeps the top left corner, so the centring has to follow it: in bounds of 48 by 24
    // from the origin, the square is 24 wide and runs from x 12 to 36.
    square.moveCenter(bounds.center());
    painter->setRenderHint(QPainter::Antialiasing);
    if (known()) {
        QSvgRenderer drawing(m_file);
        paintSvg(painter, drawing, square, m_color);
        return;
    }
    // A side of 24 gives a line of 1.8; below a side of about 13.3 the minimum of 1 takes over.
    const qreal line = std::max<qreal>(1, side * 0.075);
    // The pen straddles the box's edge, so an inset of a full line keeps the outer half of the
    // stroke within the square.
    const QRectF box = square.adjusted(line, line, -line, -line);
    painter->setPen(QPen(m_color, line, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->drawRect(box);
    painter->drawLine(box.topLeft(), box.bottomRight());
    painter->drawLine(box.topRight(), box.bottomLeft());
}
