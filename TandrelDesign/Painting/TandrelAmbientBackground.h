#pragma once

#include "TandrelDesign/Painting/TandrelCachedPaint.h"

#include <QtQml/qqmlregistration.h>

// The layered light behind a window's content: a vertical wash and two soft radial lights, one set
// for each appearance. Radii follow the width (at least 1), so a narrow window keeps its lights.
// It is decoration: hidden from accessibility and never hit.
class TandrelAmbientBackground : public TandrelCachedPaint {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit TandrelAmbientBackground(QQuickItem* parent = nullptr);

protected:
    void describe(QDataStream& look) const override;
    void paint(QPainter* painter, const QRectF& bounds) const override;

private:
    static void paintLights(QPainter* painter, const QRectF& bounds);
};
