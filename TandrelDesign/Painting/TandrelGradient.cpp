/*
 * Turns colours, optional locations and a shape into a Qt brush. Setters store a value and emit
 * the shared changed signal when it really differs; nothing is cached, so brush() works out stops
 * and geometry anew for the rectangle it is given.
 */
#include "TandrelDesign/Painting/TandrelGradient.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>

void TandrelGradient::setColors(const QList<QColor>& colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    emit changed();
}

QVariantList TandrelGradient::colorList() const
{
    QVariantList list;
    for (const QColor& color : m_colors)
        list.append(color);
    return list;
}

// QML hands colours over as a list of variants: colour values or their names.
void TandrelGradient::setColorList(const QVariantList& colors)
{
    QList<QColor> converted;
    for (const QVariant& color : colors)
        converted.append(color.value<QColor>());
    // Goes through setColors() so that an equal list, once converted, stays silent.
    setColors(converted);
}

void TandrelGradient::setLocations(const QList<qreal>& locations)
{
    if (locations == m_locations)
        return;
    m_locations = locations;
    emit changed();
}

QGradientStops TandrelGradient::stops() const
{
    QGradientStops stops;
    if (!m_locations.isEmpty()) {
        // Surplus entries on either side are ignored: three colours with two locations give two
        // stops.
        const qsizetype count = std::min(m_colors.size(), m_locations.size());
        for (qsizetype i = 0; i < count; ++i)
            stops.append({ std::clamp(m_locations[i], 0.0, 1.0), m_colors[i] });
        return stops;
    }
    // One colour is handled apart because the even spread below would divide by 1 - 1 = 0.
    if (m_colors.size() == 1)
        return { { 0, m_colors[0] }, { 1, m_colors[0] } };
    // Three colours land at 0/2, 1/2 and 2/2; an empty list gives no stops.
    for (qsizetype i = 0; i < m_colors.size(); ++i)
        stops.append({ qreal(i) / qreal(m_colors.size() - 1), m_colors[i] });
    return stops;
}

namespace {

QPointF unitPoint(const QRectF& rect, QPointF unit)
{
    return { rect.left() + unit.x() * rect.width(), rect.top() + unit.y() * rect.height() };
}

} // namespace

void TandrelLinearGradient::setStart(QPointF start)
{
    if (start == m_start)
        return;
    m_start = start;
    emit changed();
}

void TandrelLinearGradient::setEnd(QPointF end)
{
    if (end == m_end)
        return;
    m_end = end;
    emit changed();
}

QBrush TandrelLinearGradient::brush(const QRectF& rect) const
{
    // On a 200 by 100 rectangle at the origin, the default points become (100, 0) and (100, 100),
    // a vertical run.
    QLinearGradient gradient(unitPoint(rect, m_start), unitPoint(rect, m_end));
    gradient.setStops(stops());
    return gradient;
}

void TandrelRadialGradient::setCenter(QPointF center)
{
    if (center == m_center)
        return;
    m_center = center;
    emit changed();
}

void TandrelRadialGradient::setRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    emit changed();
}

QBrush TandrelRadialGradient::brush(const QRectF& rect) const
{
    // The floor keeps the radius above zero, since it starts at 0 and setRadius() accepts
    // negatives.
    QRadialGradient gradient(unitPoint(rect, m_center), std::max<qreal>(m_radius, 1e-3));
    gradient.setStops(stops());
    return gradient;
}

void TandrelAngularGradient::setStartDegrees(qreal degrees)
{
    if (degrees == m_startDegrees)
        return;
    m_startDegrees = degrees;
    emit changed();
}

QBrush TandrelAngularGradient::brush(const QRectF& rect) const
{
    // Qt's conical gradient turns counter-clockwise on screen from three o'clock. Read backwards
    // from 90° - start - 360°, it turns clockwise from start degrees past twelve o'clock.
    QConicalGradient gradient(rect.center(), 90 - m_startDegrees);
    // Prepending keeps positions ascending once they are mirrored. With start 0, a stop at 0.25
    // moves to 0.75: 270° counter-clockwise from the top, which is three o'clock, a quarter turn
    // clockwise.
    QGradientStops reversed;
    for (const QGradientStop& stop : stops())
        reversed.prepend({ 1 - stop.first, stop.second });
    gradient.setStops(reversed);
    return gradient;
}
