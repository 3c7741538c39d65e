#pragma once

#include <QBrush>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QVariantList>

#include <QtQml/qqmlregistration.h>

// A gradient a painted item fills or strokes with, laid out in the rectangle it paints. Qt Quick's
// own gradients are vertical or horizontal only, and a border takes one colour, so the design's
// diagonal, radial and angular fills and its gradient rims go through these.
class TandrelGradient : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // Spread evenly unless locations (0 to 1) are given; colours and locations pair by index and stop
    // at the shorter list.
    Q_PROPERTY(QVariantList colors READ colorList WRITE setColorList NOTIFY changed)
    Q_PROPERTY(QList<qreal> locations READ locations WRITE setLocations NOTIFY changed)

public:
    using QObject::QObject;

    QList<QColor> colors() const { return m_colors; }
    void setColors(const QList<QColor>& colors);
    QVariantList colorList() const;
    void setColorList(const QVariantList& colors);
    QList<qreal> locations() const { return m_locations; }
    void setLocations(const QList<qreal>& locations);

    QGradientStops stops() const;
    virtual QBrush brush(const QRectF& rect) const = 0;

signals:
    void changed();

private:
    QList<QColor> m_colors;
    QList<qreal> m_locations;
};

// From one point to another, each a unit point of the rectangle ((0, 0) top-left, (1, 1) bottom-right).
class TandrelLinearGradient : public TandrelGradient {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QPointF start READ start WRITE setStart NOTIFY changed)
    Q_PROPERTY(QPointF end READ end WRITE setEnd NOTIFY changed)

public:
    using TandrelGradient::TandrelGradient;

    QPointF start() const { return m_start; }
    void setStart(QPointF start);
    QPointF end() const { return m_end; }
    void setEnd(QPointF end);

    QBrush brush(const QRectF& rect) const override;

private:
    QPointF m_start { 0.5, 0 };
    QPointF m_end { 0.5, 1 };
};

// About a unit point, out to a radius in pixels, whatever the rectangle's size.
class TandrelRadialGradient : public TandrelGradient {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QPointF center READ center WRITE setCenter NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)

public:
    using TandrelGradient::TandrelGradient;

    QPointF center() const { return m_center; }
    void setCenter(QPointF center);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    QBrush brush(const QRectF& rect) const override;

private:
    QPointF m_center { 0.5, 0.5 };
    qreal m_radius = 0;
};

// One clockwise turn about the centre, beginning startDegrees clockwise from the top.
class TandrelAngularGradient : public TandrelGradient {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal startDegrees READ startDegrees WRITE setStartDegrees NOTIFY changed)

public:
    using TandrelGradient::TandrelGradient;

    qreal startDegrees() const { return m_startDegrees; }
    void setStartDegrees(qreal degrees);

    QBrush brush(const QRectF& rect) const override;

private:
    qreal m_startDegrees = 0;
};
