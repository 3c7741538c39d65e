#include "TandrelDesign/Painting/TandrelShadowPainter.h"

#include "TandrelDesign/Painting/TandrelShape.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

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
    : QQuickPaintedItem(parent)
{
    connect(this, &TandrelShadowPainter::shadowChanged, this, [this] { update(); });
}

void TandrelShadowPainter::paint(QPainter* painter)
{
    const QRectF bounds = boundingRect();
    const QRectF shape = bounds.adjusted(m_margin, m_margin, -m_margin, -m_margin);
    if (shape.isEmpty() || m_color.alpha() == 0)
        return;
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QImage alpha((bounds.size() * scale).toSize(), QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter mask(&alpha);
        mask.setRenderHint(QPainter::Antialiasing);
        mask.scale(scale, scale);
        mask.fillPath(tandrelRoundedRect(shape.translated(m_offset), m_radius), Qt::black);
    }
    // Three boxes of width blur make a deviation of about blur / 2.
    blurAlpha(alpha, int(std::lround(m_blur * scale / 2)));

    QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(m_color);
    {
        QPainter tint(&shadow);
        tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tint.drawImage(0, 0, alpha);
    }
    shadow.setDevicePixelRatio(scale);

    // Only around the shape: a translucent surface above must not show its own shadow through.
    QPainterPath outside;
    outside.addRect(bounds);
    painter->setClipPath(outside.subtracted(tandrelRoundedRect(shape, m_radius)));
    painter->drawImage(bounds.topLeft(), shadow);
}
