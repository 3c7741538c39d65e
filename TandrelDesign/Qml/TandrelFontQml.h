#pragma once

#include <QFont>
#include <QObject>

#include <QtQml/qqmlregistration.h>

// TandrelFont for QML: the ready-made fonts and the fonts of the type roles, by the role's name.
class TandrelFontQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TandrelFont)
    QML_SINGLETON
    Q_PROPERTY(QFont title READ title CONSTANT)
    Q_PROPERTY(QFont headline READ headline CONSTANT)
    Q_PROPERTY(QFont callout READ callout CONSTANT)
    Q_PROPERTY(QFont caption READ caption CONSTANT)
    Q_PROPERTY(QFont button READ button CONSTANT)

public:
    using QObject::QObject;

    QFont title() const;
    QFont headline() const;
    QFont callout() const;
    QFont caption() const;
    QFont button() const;

    // The font of a role ("eyebrow" to "hero", or "button") for a text, which may send it to a
    // system face the role's face cannot draw it in; an unknown name gives the body's font.
    Q_INVOKABLE QFont role(const QString& name, const QString& forText = QString()) const;
    // The display face at a size.
    Q_INVOKABLE QFont display(double size) const;
    // A text face at a size, by weight ("regular", "medium" or "semibold"; regular when unknown).
    Q_INVOKABLE QFont text(double size, const QString& weight = QStringLiteral("regular")) const;
    // The font of a text style ("body", "footnote", "callout", ...; body when unknown) at a weight,
    // for a text it must be able to draw.
    Q_INVOKABLE QFont style(const QString& style, const QString& weight = QStringLiteral("regular"),
                            const QString& forText = QString()) const;
    // The system's monospaced font at a text style's size (body when unknown).
    Q_INVOKABLE QFont mono(const QString& style = QStringLiteral("body")) const;
    // The font drawn semibold, the design's faces emboldened by the renderer.
    Q_INVOKABLE QFont semibold(QFont font) const;
    // The font with a letter spacing, in logical pixels.
    Q_INVOKABLE QFont tracked(QFont font, double tracking) const;
    // The letter spacing the role asks for, in logical pixels.
    Q_INVOKABLE double tracking(const QString& name) const;
};
