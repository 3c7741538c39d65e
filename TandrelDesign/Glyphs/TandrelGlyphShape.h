#pragma once

#include "TandrelDesign/Painting/TandrelCachedPaint.h"

#include <QColor>
#include <QString>

#include <QtQml/qqmlregistration.h>

// A glyph's outline stroked in a colour, with round caps and joins, in the item's rectangle. An
// unknown name draws nothing.
class TandrelGlyphShape : public TandrelCachedPaint {
    Q_OBJECT
    QML_ELEMENT
    // The glyph's raw value, such as "findmy".
    Q_PROPERTY(QString glyph MEMBER m_glyph NOTIFY shapeChanged)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY shapeChanged)
    Q_PROPERTY(qreal lineWidth MEMBER m_lineWidth NOTIFY shapeChanged)

public:
    explicit TandrelGlyphShape(QQuickItem* parent = nullptr);

signals:
    void shapeChanged();

protected:
    void describe(QDataStream& look) const override;
    void paint(QPainter* painter, const QRectF& bounds) const override;

private:
    QString m_glyph;
    QColor m_color = Qt::black;
    qreal m_lineWidth = 1;
};
