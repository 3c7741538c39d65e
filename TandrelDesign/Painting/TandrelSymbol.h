#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QStringList>

#include <QtQml/qqmlregistration.h>

#include <memory>

class QSvgRenderer;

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
class TandrelSymbol : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY colorChanged)
    Q_PROPERTY(bool known READ known NOTIFY nameChanged)

public:
    explicit TandrelSymbol(QQuickItem* parent = nullptr);
    ~TandrelSymbol() override;

    QString name() const { return m_name; }
    void setName(const QString& name);
    bool known() const { return m_renderer != nullptr; }

    void paint(QPainter* painter) override;

signals:
    void nameChanged();
    void colorChanged();

private:
    QString m_name;
    QColor m_color = Qt::black;
    std::unique_ptr<QSvgRenderer> m_renderer;
};
