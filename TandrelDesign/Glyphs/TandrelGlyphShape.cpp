#include "TandrelDesign/Glyphs/TandrelGlyphShape.h"

#include "TandrelDesign/Glyphs/TandrelGlyph.h"

#include <QPainter>

TandrelGlyphShape::TandrelGlyphShape(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &TandrelGlyphShape::shapeChanged, this, [this] { update(); });
}

void TandrelGlyphShape::paint(QPainter* painter)
{
    const std::optional<TandrelGlyph> glyph = TandrelGlyphInfo::fromRaw(m_glyph);
    if (!glyph)
        return;
    QPen pen(m_color, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->strokePath(glyphPath(*glyph, boundingRect()), pen);
}
