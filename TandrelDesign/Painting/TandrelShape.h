#pragma once

#include "TandrelDesign/Painting/TandrelCachedPaint.h"
#include "TandrelDesign/Painting/TandrelGradient.h"

#include <QColor>
#include <QPainterPath>
#include <QPointer>

#include <QtQml/qqmlregistration.h>

// A rounded rectangle filling the item, filled and stroked inside its edge, each with a colour or
// a gradient. A radius of half the shorter side or more makes a capsule (a circle when square).
class TandrelShape : public TandrelCachedPaint {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius MEMBER m_radius NOTIFY shapeChanged)
    Q_PROPERTY(QColor fillColor MEMBER m_fillColor NOTIFY shapeChanged)
    // Painted over fillColor.
    Q_PROPERTY(TandrelGradient* fill READ fill WRITE setFill NOTIFY shapeChanged)
    Q_PROPERTY(qreal strokeWidth MEMBER m_strokeWidth NOTIFY shapeChanged)
    Q_PROPERTY(QColor strokeColor MEMBER m_strokeColor NOTIFY shapeChanged)
    // Takes the place of strokeColor.
    Q_PROPERTY(TandrelGradient* stroke READ stroke WRITE setStroke NOTIFY shapeChanged)

public:
    explicit TandrelShape(QQuickItem* parent = nullptr);

    TandrelGradient* fill() const { return m_fill; }
    void setFill(TandrelGradient* gradient);
    TandrelGradient* stroke() const { return m_stroke; }
    void setStroke(TandrelGradient* gradient);

signals:
    void shapeChanged();

protected:
    void describe(QDataStream& look) const override;
    void paint(QPainter* painter, const QRectF& bounds) const override;

private:
    bool strokes() const;
    void follow(QPointer<TandrelGradient>& slot, TandrelGradient* gradient);

    qreal m_radius = 0;
    QColor m_fillColor = Qt::transparent;
    QPointer<TandrelGradient> m_fill;
    qreal m_strokeWidth = 0;
    QColor m_strokeColor = Qt::transparent;
    QPointer<TandrelGradient> m_stroke;
};

// The rounded rectangle the design draws everywhere: corners of at most half the shorter side.
QPainterPath tandrelRoundedRect(const QRectF& rect, qreal radius);
