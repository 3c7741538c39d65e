/*
 * Loads an SVG when its source is set and paints it fitted or cropped to the item, in its own
 * colours or in a single tint. The setters store a value and then emit a signal, which the
 * constructor ties to update. paintSvg does the drawing and keeps no state, so other items can use
 * it with a renderer of their own.
 */
#include "TandrelDesign/Painting/TandrelVectorImage.h"

#include "TandrelDesign/Painting/TandrelShape.h"

#include <QDataStream>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

void paintSvg(QPainter* painter, QSvgRenderer& renderer, const QRectF& target, const QColor& tint)
{
    if (!tint.isValid()) {
        renderer.render(painter, target);
        return;
    }
    // A tint replaces every colour and keeps only the drawing's coverage.
    const qreal scale = painter->device()->devicePixelRatioF();
    // Sized in device pixels to stay sharp: a 24 by 24 target at a ratio of 1.5 gets a 36 by 36
    // layer. The minimum of 1 by 1 avoids a null image, which a QPainter cannot open.
    QImage layer((target.size() * scale).toSize().expandedTo({ 1, 1 }), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter drawing(&layer);
        drawing.setRenderHint(QPainter::Antialiasing);
        renderer.render(&drawing, QRectF(QPointF(), layer.size()));
        // SourceIn multiplies the tint by the alpha already in the layer, so the drawing must be
        // rendered first.
        drawing.setCompositionMode(QPainter::CompositionMode_SourceIn);
        drawing.fillRect(layer.rect(), tint);
    }
    // Set only after the layer is painted, so that the code above works in plain pixels and
    // drawImage shows the layer at its logical size.
    layer.setDevicePixelRatio(scale);
    painter->drawImage(target.topLeft(), layer);
}

TandrelVectorImage::TandrelVectorImage(QQuickItem* parent)
    : TandrelCachedPaint(parent)
{
    connect(this, &TandrelVectorImage::sourceChanged, this, [this] { update(); });
    connect(this, &TandrelVectorImage::imageChanged, this, [this] { update(); });
}

TandrelVectorImage::~TandrelVectorImage() = default;

void TandrelVectorImage::setSource(const QString& source)
{
    if (source == m_source)
        return;
    m_source = source;
    // A missing image is an answer (valid is false), not a fault to report.
    m_renderer = QFile::exists(source) ? std::make_unique<QSvgRenderer>(source) : nullptr;
    emit sourceChanged();
}

void TandrelVectorImage::setTint(const QColor& tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    emit imageChanged();
}

bool TandrelVectorImage::valid() const
{
    // A file can exist and still not parse as SVG, so having a renderer is not enough.
    return m_renderer && m_renderer->isValid();
}

qreal TandrelVectorImage::aspectRatio() const
{
    // The fallback of 1 also avoids a division by zero; a view box of 48 by 24 gives 2.
    if (!valid() || m_renderer->viewBoxF().height() <= 0)
        return 1;
    return m_renderer->viewBoxF().width() / m_renderer->viewBoxF().height();
}

void TandrelVectorImage::describe(QDataStream& look) const
{
    if (valid())
        look << m_source << m_tint << m_crop << m_cornerRadius;
}

void TandrelVectorImage::paint(QPainter* painter, const QRectF& bounds) const
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (m_cornerRadius > 0)
        painter->setClipPath(tandrelRoundedRect(bounds, m_cornerRadius));
    QSizeF drawn = m_renderer->viewBoxF().size();
    // A 100 by 50 drawing in bounds of 60 by 60 becomes 60 by 30 when fitted, and 120 by 60 when
    // cropped, reaching 30 past the left and right edges once centred.
    drawn.scale(bounds.size(), m_crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    QRectF target(QPointF(), drawn);
    target.moveCenter(bounds.center());
    paintSvg(painter, *m_renderer, target, m_tint);
}
