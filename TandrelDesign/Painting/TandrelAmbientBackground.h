#pragma once

#include <QQuickPaintedItem>

#include <QtQml/qqmlregistration.h>

// The layered light behind a window's content: a vertical wash and two soft radial lights, one set
// for each appearance. Radii follow the width (at least 1), so a narrow window keeps its lights.
// It is decoration: hidden from accessibility and never hit.
class TandrelAmbientBackground : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit TandrelAmbientBackground(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

private:
    static void paintLights(QPainter* painter, const QRectF& bounds);
};
