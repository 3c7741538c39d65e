#pragma once

#include "TandrelDesign/Painting/TandrelCachedPaint.h"

#include <QColor>
#include <QPointF>

#include <QtQml/qqmlregistration.h>

// Paints the soft shadow of a rounded shape (corners of radius) that sits margin inside this item,
// moved by offset and blurred by blur. The software renderer draws no shader effects, so the blur is computed here:
// three box passes each way, which together come close to a Gaussian of deviation blur / 2.
// TandrelShadow lays it out around the shape; this is its painter.
class TandrelShadowPainter : public TandrelCachedPaint {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal margin MEMBER m_margin NOTIFY shadowChanged)
    Q_PROPERTY(qreal radius MEMBER m_radius NOTIFY shadowChanged)
    Q_PROPERTY(qreal blur MEMBER m_blur NOTIFY shadowChanged)
    Q_PROPERTY(QPointF offset MEMBER m_offset NOTIFY shadowChanged)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY shadowChanged)

public:
    explicit TandrelShadowPainter(QQuickItem* parent = nullptr);

signals:
    void shadowChanged();

protected:
    void describe(QDataStream& look) const override;
    void paint(QPainter* painter, const QRectF& bounds) const override;

private:
    qreal m_margin = 0;
    qreal m_radius = 0;
    qreal m_blur = 0;
    QPointF m_offset;
    QColor m_color = Qt::black;
};
