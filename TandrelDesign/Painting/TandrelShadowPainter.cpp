#include "TandrelDesign/Painting/TandrelShadowPainter.h"

#include "TandrelDesign/Painting/TandrelShape.h"

#include <QDataStream>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One running-sum box pass along rows (step 1) or columns (step bytesPerLine).
void boxPass(uchar* data, int count, int length, qsizetype lineStep, qsizetype step, int radius)
{
    std::vector<uchar> line(static_cast<std::size_t>(length));
    const int window = 2 * radius + 1;
    for (int n = 0; n < count; ++n) {
        uchar* start = data + n * lineStep;
        for (int i = 0; i < length; ++i)
            line[std::size_t(i)] = start[i * step];
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? line[std::size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            start[i * step] = uchar((sum + window / 2) / window);
            const int out = i - radius;
            const int in = i + radius + 1;
            sum += (in < length ? line[std::size_t(in)] : 0) - (out >= 0 ? line[std::size_t(out)] : 0);
        }
    }
}

// Three box passes each way over an 8-bit alpha image, in place.
void blurAlpha(QImage& alpha, int boxRadius)
{
    if (boxRadius <= 0 || alpha.isNull())
        return;
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(alpha.bits(), alpha.height(), alpha.width(), alpha.bytesPerLine(), 1, boxRadius);
        boxPass(alpha.bits(), alpha.width(), alpha.height(), 1, alpha.bytesPerLine(), boxRadius);
    }
}

} // namespace

TandrelShadowPainter::TandrelShadowPainter(QQuickItem* parent)
    : TandrelCachedPaint(parent)
{
    connect(this, &TandrelShadowPainter::shadowChanged, this, [this] { update(); });
}

namespace {

// The shadow of a rounded rectangle of `shape` (device pixels) inside an image of `size`, tinted.
QImage blurredShadow(QSize size, const QRectF& shape, qreal radius, int boxRadius, const QColor& color)
{
    QImage alpha(size, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter mask(&alpha);
        mask.setRenderHint(QPainter::Antialiasing);
        mask.fillPath(tandrelRoundedRect(shape, radius), Qt::black);
    }
    blurAlpha(alpha, boxRadius);

    QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(color);
    QPainter tint(&shadow);
    tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    tint.drawImage(0, 0, alpha);
    return shadow;
}

} // namespace

void TandrelShadowPainter::describe(QDataStream& look) const
{
    const QRectF shape = boundingRect().adjusted(m_margin, m_margin, -m_margin, -m_margin);
    if (shape.isEmpty() || m_color.alpha() == 0)
        return;
    look << m_margin << m_radius << m_blur << m_offset << m_color;
}

void TandrelShadowPainter::paint(QPainter* painter, const QRectF& bounds) const
{
    const QRectF shape = bounds.adjusted(m_margin, m_margin, -m_margin, -m_margin);
    const qreal scale = painter->device()->devicePixelRatioF();
    // Three boxes of width blur make a deviation of about blur / 2.
    const int boxRadius = int(std::lround(m_blur * scale / 2));
    const QSize size = (bounds.size() * scale).toSize();
    const qreal margin = m_margin * scale;
    const qreal radius = m_radius * scale;
    const QPointF offset = m_offset * scale;

    // Only around the shape: a translucent surface above must not show its own shadow through.
    QPainterPath outside;
    outside.addRect(bounds);
    painter->setClipPath(outside.subtracted(tandrelRoundedRect(shape, m_radius)));
    painter->scale(1 / scale, 1 / scale);

    // Along a straight edge the blur is the same at every step, so the shadow is blurred once for a
    // shape just long enough to hold its corners and the blur's reach, and its middle row and column
    // are stretched over the rest: the cost does not grow with the card.
    const int corner = int(std::ceil(radius + 3 * boxRadius + std::max(std::abs(offset.x()), std::abs(offset.y())))) + 1;
    const int edge = int(std::ceil(margin)) + corner;
    const QSize small(2 * edge + 1, 2 * edge + 1);
    if (size.width() <= small.width() || size.height() <= small.height()) {
        painter->drawImage(QPointF(), blurredShadow(size, QRectF(QPointF(margin, margin) + offset, shape.size() * scale), radius, boxRadius, m_color));
        return;
    }
    const QImage shadow = blurredShadow(small,
        QRectF(QPointF(margin, margin) + offset, QSizeF(small.width() - 2 * margin, small.height() - 2 * margin)), radius, boxRadius, m_color);
    const int columns[] = { 0, edge, size.width() - edge, size.width() };
    const int rows[] = { 0, edge, size.height() - edge, size.height() };
    const int from[] = { 0, edge, edge + 1, small.width() };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRect target(QPoint(columns[column], rows[row]), QPoint(columns[column + 1] - 1, rows[row + 1] - 1));
            const QRect source(QPoint(from[column], from[row]), QPoint(from[column + 1] - 1, from[row + 1] - 1));
            painter->drawImage(target, shadow, source);
        }
    }
}
