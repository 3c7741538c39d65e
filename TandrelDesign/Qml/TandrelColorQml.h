/*
 * Declares the QML singleton through which bindings read the design's colours. Its properties fall
 * into two groups that must be kept apart: those that share the appearanceChanged signal and are
 * read again when it fires, and those marked CONSTANT, which a binding reads without watching for
 * changes. A colour moved from one group to the other needs both its property line and its getter
 * changed.
 */
#pragma once

#include <QColor>
#include <QObject>

#include <QtQml/qqmlregistration.h>

// Held only by pointer here; the .cpp includes the definition, which it needs to build the silver
// gradient.
class TandrelGradient;

// TandrelColor for QML. Every dynamic colour notifies when the appearance flips, so a binding to one
// repaints with the other value.
class TandrelColorQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TandrelColor)
    QML_SINGLETON
    Q_PROPERTY(QColor background READ background NOTIFY appearanceChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY appearanceChanged)
    Q_PROPERTY(QColor surfaceRaised READ surfaceRaised NOTIFY appearanceChanged)
    Q_PROPERTY(QColor well READ well NOTIFY appearanceChanged)
    Q_PROPERTY(QColor text READ text NOTIFY appearanceChanged)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY appearanceChanged)
    Q_PROPERTY(QColor hairline READ hairline NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accentText READ accentText NOTIFY appearanceChanged)
    Q_PROPERTY(QColor primaryFill READ primaryFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ok READ ok NOTIFY appearanceChanged)
    Q_PROPERTY(QColor warn READ warn NOTIFY appearanceChanged)
    Q_PROPERTY(QColor danger READ danger NOTIFY appearanceChanged)
    Q_PROPERTY(QColor card READ card NOTIFY appearanceChanged)
    Q_PROPERTY(QColor glow READ glow NOTIFY appearanceChanged)
    Q_PROPERTY(QColor paper READ paper CONSTANT)
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor charcoal READ charcoal CONSTANT)
    Q_PROPERTY(QColor aquaOnDark READ aquaOnDark CONSTANT)
    Q_PROPERTY(QColor aquaOnLight READ aquaOnLight CONSTANT)
    Q_PROPERTY(QColor silverHigh READ silverHigh CONSTANT)
    Q_PROPERTY(QColor silverMid READ silverMid CONSTANT)
    Q_PROPERTY(QColor silverLow READ silverLow CONSTANT)
    Q_PROPERTY(QColor midnight READ midnight CONSTANT)
    Q_PROPERTY(QColor midnightDeep READ midnightDeep CONSTANT)
    Q_PROPERTY(QColor mist READ mist CONSTANT)
    Q_PROPERTY(QColor rimLight READ rimLight CONSTANT)
    Q_PROPERTY(QColor shadow READ shadow CONSTANT)
    Q_PROPERTY(TandrelGradient* silver READ silver CONSTANT)
    // The opacity of a tone laid over a surface, as a pill's fill.
    Q_PROPERTY(double tintOpacity READ tintOpacity CONSTANT)

public:
    // The default argument lets the QML engine create the singleton itself. Each engine makes its
    // own instance, and so has its own silver gradient.
    explicit TandrelColorQml(QObject* parent = nullptr);

    // The getters down to glow follow the appearance. They work out their value on each call, so
    // the result is right only for the moment of the read and C++ callers should not store it
    // across a flip.
    QColor background() const;
    QColor surface() const;
    QColor surfaceRaised() const;
    QColor well() const;
    QColor text() const;
    QColor secondaryText() const;
    QColor hairline() const;
    QColor accent() const;
    QColor accentText() const;
    QColor primaryFill() const;
    QColor onPrimary() const;
    QColor onAccent() const;
    QColor ok() const;
    QColor warn() const;
    QColor danger() const;
    QColor card() const;
    QColor glow() const;

    // The getters from here to shadow must return the same value for the life of the object, as
    // their properties have no notify signal.
    QColor paper() const;
    QColor ink() const;
    QColor charcoal() const;
    QColor aquaOnDark() const;
    QColor aquaOnLight() const;
    QColor silverHigh() const;
    QColor silverMid() const;
    QColor silverLow() const;
    QColor midnight() const;
    QColor midnightDeep() const;
    QColor mist() const;
    QColor rimLight() const;
    QColor shadow() const;
    // The gradient stays owned by this object: callers must not delete it, and a change made to it
    // shows wherever it is used.
    TandrelGradient* silver() const { return m_silver; }
    double tintOpacity() const;

    // The colour of a tone, by its name ("ok", "warn", "danger", "accent", "neutral").
    Q_INVOKABLE QColor tone(const QString& name) const;

signals:
    // One signal serves all the properties that follow the appearance, so a single flip makes
    // every binding to them run again.
    void appearanceChanged();

private:
    // Set once in the constructor and never replaced, as the CONSTANT property requires. It is a
    // child of this object, so no destructor is needed to free it.
    TandrelGradient* m_silver;
};
