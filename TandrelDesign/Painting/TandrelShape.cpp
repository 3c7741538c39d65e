#include "TandrelDesign/Painting/TandrelShape.h"

#include "TandrelDesign/Painting/TandrelGradient.h"

#include <QDataStream>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

QPainterPath tandrelRoundedRect(const QRectF& rect, qreal radius)
{
    const qreal r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    return path;
}

TandrelShape::TandrelShape(QQuickItem* parent)
    : TandrelCachedPaint(parent)
{
    connect(this, &TandrelShape::shapeChanged, this, [this] { update(); });
}

void TandrelShape::setFill(TandrelGradient* gradient)
{
    follow(m_fill, gradient);
}

void TandrelShape::setStroke(TandrelGradient* gradient)
{
    follow(m_stroke, gradient);
}

// A gradient may be shared between shapes or change under them; each shape repaints with it.
void TandrelShape::follow(QPointer<TandrelGradient>& slot, TandrelGradient* gradient)
{
    if (slot == gradient)
        return;
    if (slot)
        disconnect(slot, nullptr, this, nullptr);
    slot = gradient;
    if (gradient)
        connect(gradient, &TandrelGradient::changed, this, &TandrelShape::shapeChanged);
    emit shapeChanged();
}

bool TandrelShape::strokes() const
{
    return m_strokeWidth > 0 && (m_stroke || m_strokeColor.alpha() > 0);
}

void TandrelShape::describe(QDataStream& look) const
{
    const bool fills = m_fillColor.alpha() > 0 || m_fill;
    if (!fills && !strokes())
        return;
    // The gradients' brushes carry their stops and their points laid out for this size.
    const QRectF bounds = boundingRect();
    look << m_radius << m_fillColor << (m_fill ? m_fill->brush(bounds) : QBrush());
    if (strokes())
        look << m_strokeWidth << (m_stroke ? m_stroke->brush(bounds) : QBrush(m_strokeColor));
}

void TandrelShape::paint(QPainter* painter, const QRectF& bounds) const
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = tandrelRoundedRect(bounds, m_radius);
    if (m_fillColor.alpha() > 0)
        painter->fillPath(shape, m_fillColor);
    if (m_fill)
        painter->fillPath(shape, m_fill->brush(bounds));
    if (!strokes())
        return;
    // The stroke lies inside the edge: the outline of the shape inset by half the line's width,
    // with its corners drawn in by as much.
    const qreal half = m_strokeWidth / 2;
    const QRectF inner = bounds.adjusted(half, half, -half, -half);
    const qreal radius = std::min(m_radius, std::min(bounds.width(), bounds.height()) / 2) - half;
    const QBrush brush = m_stroke ? m_stroke->brush(bounds) : QBrush(m_strokeColor);
    painter->strokePath(tandrelRoundedRect(inner, radius), QPen(brush, m_strokeWidth));
}
