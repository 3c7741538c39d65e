#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>

#include <QtQml/qqmlregistration.h>

#include <map>

class TandrelGradient;

// TandrelGlyph for QML: a glyph's title, its tile's fill and ink, by the glyph's raw value.
class TandrelGlyphQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TandrelGlyph)
    QML_SINGLETON
    Q_PROPERTY(QStringList allCases READ allCases CONSTANT)
    Q_PROPERTY(double gridSize READ gridSize CONSTANT)
    Q_PROPERTY(double strokeWidth READ strokeWidth CONSTANT)

public:
    using QObject::QObject;

    QStringList allCases() const;
    double gridSize() const;
    double strokeWidth() const;

    // An unknown name gives an empty title, an invalid ink and no fill.
    Q_INVOKABLE QString title(const QString& glyph) const;
    Q_INVOKABLE QColor tileInk(const QString& glyph) const;
    // Built on first use and kept by this object.
    Q_INVOKABLE TandrelGradient* tileFill(const QString& glyph);

private:
    std::map<QString, TandrelGradient*> m_fills;
};
