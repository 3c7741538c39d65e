#pragma once

#include "TandrelDesign/Painting/TandrelCachedPaint.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <QtQml/qqmlregistration.h>

// The symbols the design's models and components name, each an SVG of the module's own drawn on a
// 24-unit grid in black and shown in one colour.
namespace TandrelSymbols {

// Every name that has a drawing, in the order of the table.
const QStringList& names();
// The resource path of a name's drawing, or an empty string for a name without one.
QString file(const QString& name);

} // namespace TandrelSymbols

// One symbol, fitted into the item, in a colour. A name without a drawing shows a crossed box, so a
// missing drawing is seen rather than left blank.
class TandrelSymbol : public TandrelCachedPaint {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY colorChanged)
    Q_PROPERTY(bool known READ known NOTIFY nameChanged)

public:
    explicit TandrelSymbol(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    bool known() const { return !m_file.isEmpty(); }

signals:
    void nameChanged();
    void colorChanged();

protected:
    void describe(QDataStream& look) const override;
    void paint(QPainter* painter, const QRectF& bounds) const override;

private:
    QString m_name;
    // The drawing's resource, read only when a picture of it is painted.
    QString m_file;
    QColor m_color = Qt::black;
};
