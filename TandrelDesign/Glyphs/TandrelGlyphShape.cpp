/*
 * Strokes the outline of a named glyph. Changing a property requests an update, and describe
 * writes out the same three values that paint draws from.
 */
#include "TandrelDesign/Glyphs/TandrelGlyphShape.h"

#include "TandrelDesign/Glyphs/TandrelGlyph.h"

#include <QDataStream>
#include <QPainter>

TandrelGlyphShape::TandrelGlyphShape(QQuickItem* parent)
    : TandrelCachedPaint(parent)
{
    connect(this, &TandrelGlyphShape::shapeChanged, this, [this] { update(); });
}

void TandrelGlyphShape::describe(QDataStream& look) const
{
    // Unknown names write nothing, so they all share one empty look, matching paint, which draws
    // nothing for them.
    if (TandrelGlyphInfo::fromRaw(m_glyph))
        look << m_glyph << m_color << m_lineWidth;
}

void TandrelGlyphShape::paint(QPainter* painter, const QRectF& bounds) const
{
    const std::optional<TandrelGlyph> glyph = TandrelGlyphInfo::fromRaw(m_glyph);
    if (!glyph)
        return;
    QPen pen(m_color, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->strokePath(glyphPath(*glyph, bounds), pen);
}
