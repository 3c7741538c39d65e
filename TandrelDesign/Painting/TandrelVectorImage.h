#pragma once

#include "TandrelDesign/Painting/TandrelCachedPaint.h"

#include <QColor>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include <memory>

class QSvgRenderer;

// An SVG from the resources, drawn in its own colours or, given a tint, in the tint alone (the way a
// template image is). It fits inside the item or, cropping, fills it; a corner radius clips it to
// the design's rounded rectangle.
class TandrelVectorImage : public TandrelCachedPaint {
    Q_OBJECT
    QML_ELEMENT
    // A resource path, such as ":/assets/Wordmark.svg".
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    // Unset (undefined from QML) keeps the drawing's own colours.
    Q_PROPERTY(QColor tint READ tint WRITE setTint RESET resetTint NOTIFY imageChanged)
    Q_PROPERTY(bool crop MEMBER m_crop NOTIFY imageChanged)
    Q_PROPERTY(qreal cornerRadius MEMBER m_cornerRadius NOTIFY imageChanged)
    // Whether the source holds a drawing: a name the app's images lack draws nothing.
    Q_PROPERTY(bool valid READ valid NOTIFY sourceChanged)
    // The drawing's own proportions, for a layout that gives it one side.
    Q_PROPERTY(qreal aspectRatio READ aspectRatio NOTIFY sourceChanged)

public:
    explicit TandrelVectorImage(QQuickItem* parent = nullptr);
    ~TandrelVectorImage() override;

    QString source() const { return m_source; }
    void setSource(const QString& source);
    QColor tint() const { return m_tint; }
    void setTint(const QColor& tint);
    void resetTint() { setTint(QColor()); }
    qreal aspectRatio() const;
    bool valid() const;

signals:
    void sourceChanged();
    void imageChanged();

protected:
    void describe(QDataStream& look) const override;
    void paint(QPainter* painter, const QRectF& bounds) const override;

private:
    QString m_source;
    std::unique_ptr<QSvgRenderer> m_renderer;
    QColor m_tint;
    bool m_crop = false;
    qreal m_cornerRadius = 0;
};

// Draws an SVG into target; an invalid tint keeps the drawing's colours.
void paintSvg(QPainter* painter, QSvgRenderer& renderer, const QRectF& target, const QColor& tint);
