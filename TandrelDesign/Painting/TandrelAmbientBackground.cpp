#include "TandrelDesign/Painting/TandrelAmbientBackground.h"

#include "TandrelDesign/Appearance.h"
#include "TandrelDesign/TandrelColor.h"
#include "TandrelDesign/TandrelPalette.h"

#include <QDataStream>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace {

QColor clear(const QColor& color)
{
    QColor transparent = color;
    transparent.setAlphaF(0);
    return transparent;
}

void fillRadial(QPainter* painter, const QRectF& bounds, QPointF unitCenter, qreal radius, const QGradientStops& stops)
{
    const QPointF center(
        bounds.left() + unitCenter.x() * bounds.width(), bounds.top() + unitCenter.y() * bounds.height());
    QRadialGradient gradient(center, radius);
    gradient.setStops(stops);
    painter->fillRect(bounds, gradient);
}

} // namespace

TandrelAmbientBackground::TandrelAmbientBackground(QQuickItem* parent)
    : TandrelCachedPaint(parent)
{
    connect(Appearance::instance(), &Appearance::darkChanged, this, [this] { update(); });
}

void TandrelAmbientBackground::describe(QDataStream& look) const
{
    look << Appearance::instance()->dark();
}

void TandrelAmbientBackground::paint(QPainter* window, const QRectF& full) const
{
    // The lights are smooth all over, so they are drawn at a quarter of the size and stretched:
    // the same colours at a sixteenth of the cost of gradients over every pixel of the window.
    constexpr qreal reduction = 4;
    QImage small((full.size() / reduction).toSize().expandedTo(QSize(2, 2)), QImage::Format_RGB32);
    QPainter reduced(&small);
    reduced.scale(small.width() / full.width(), small.height() / full.height());
    paintLights(&reduced, full);
    reduced.end();
    window->setRenderHint(QPainter::SmoothPixmapTransform);
    window->drawImage(full, small);
}

void TandrelAmbientBackground::paintLights(QPainter* painter, const QRectF& bounds)
{
    const qreal w = std::max<qreal>(1, bounds.width());
    QLinearGradient wash(bounds.topLeft(), bounds.bottomLeft());
    if (Appearance::instance()->dark()) {
        wash.setStops({ { 0, tandrelColor(TandrelPalette::charcoalTop) }, { 0.5, TandrelColor::midnight },
            { 1, TandrelColor::midnightDeep } });
        painter->fillRect(bounds, wash);
        // A navy light just above the top edge, right of centre, and a faint silver one at the left.
        fillRadial(painter, bounds, { 0.62, -0.06 }, 0.8 * w,
            { { 0, tandrelColor(TandrelPalette::navyGlow, 0.35) },
                { 0.4, tandrelColor(TandrelPalette::navyGlowSoft, 0.1) },
                { 0.8, clear(tandrelColor(TandrelPalette::navyGlowSoft)) },
                { 1, clear(tandrelColor(TandrelPalette::navyGlowSoft)) } });
        const QColor silver = tandrelColor(TandrelPalette::silverHigh, 0.05);
        fillRadial(painter, bounds, { 0.1, 0.55 }, 0.8 * w, { { 0, silver }, { 1, clear(silver) } });
        return;
    }
    wash.setStops({ { 0, tandrelColor(TandrelPalette::mistHigh) }, { 0.5, TandrelColor::mist },
        { 1, tandrelColor(TandrelPalette::mistLow) } });
    painter->fillRect(bounds, wash);
    // White light from above the top-left, and a faint aqua one at the top-right.
    const QColor white = tandrelColor(TandrelPalette::white, 0.85);
    fillRadial(painter, bounds, { 0.25, -0.05 }, 0.9 * w, { { 0, white }, { 1, clear(white) } });
    const QColor aqua = TandrelColor::aquaOnLight;
    QColor faint = aqua;
    faint.setAlphaF(0.07);
    fillRadial(painter, bounds, { 0.9, 0.05 }, 0.7 * w, { { 0, faint }, { 1, clear(aqua) } });
}
