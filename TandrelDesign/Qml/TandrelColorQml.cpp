/*
 * Answers QML's colour reads from TandrelColor's values and keeps no copy of them. Colours that
 * follow the appearance are looked up through current at the time of the read, and the change
 * signal of Appearance is passed on so that bindings read them again. The fixed colours are
 * returned as they are. The silver gradient is the one object built here, once, in the
 * constructor.
 */
#include "TandrelDesign/Qml/TandrelColorQml.h"

#include "TandrelDesign/Appearance.h"
#include "TandrelDesign/Painting/TandrelGradient.h"
#include "TandrelDesign/TandrelColor.h"

TandrelColorQml::TandrelColorQml(QObject* parent)
    : QObject(parent)
{
    // Parented to this object, which therefore deletes it. The local pointer has the linear type
    // because setStart and setEnd are called on it, while the member holds the base type.
    auto* silver = new TandrelLinearGradient(this);
    silver->setStart({0, 0});
    // The points are fractions of the painted area, so the gradient runs from the top left corner
    // to the bottom right one at whatever size it is used.
    silver->setEnd({1, 1});
    silver->setColors(TandrelColor::silver());
    m_silver = silver;
    // Signal joined to signal: a flip of the appearance is re-emitted as appearanceChanged without
    // a slot between.
    connect(Appearance::instance(), &Appearance::darkChanged, this, &TandrelColorQml::appearanceChanged);
}

// The getters that call current belong to the properties that notify with appearanceChanged;
// without that signal a binding would keep the colour of the earlier appearance.
QColor TandrelColorQml::background() const { return TandrelColor::background.current(); }
QColor TandrelColorQml::surface() const { return TandrelColor::surface.current(); }
QColor TandrelColorQml::surfaceRaised() const { return TandrelColor::surfaceRaised.current(); }
QColor TandrelColorQml::well() const { return TandrelColor::well.current(); }
QColor TandrelColorQml::text() const { return TandrelColor::text.current(); }
QColor TandrelColorQml::secondaryText() const { return TandrelColor::secondaryText.current(); }
QColor TandrelColorQml::hairline() const { return TandrelColor::hairline.current(); }
QColor TandrelColorQml::accent() const { return TandrelColor::accent.current(); }
QColor TandrelColorQml::accentText() const { return TandrelColor::accentText.current(); }
QColor TandrelColorQml::primaryFill() const { return TandrelColor::primaryFill.current(); }
QColor TandrelColorQml::onPrimary() const { return TandrelColor::onPrimary.current(); }
QColor TandrelColorQml::onAccent() const { return TandrelColor::onAccent.current(); }
QColor TandrelColorQml::ok() const { return TandrelColor::ok.current(); }
QColor TandrelColorQml::warn() const { return TandrelColor::warn.current(); }
QColor TandrelColorQml::danger() const { return TandrelColor::danger.current(); }
QColor TandrelColorQml::card() const { return TandrelColor::card.current(); }
QColor TandrelColorQml::glow() const { return TandrelColor::glow.current(); }
// From here on the values do not depend on the appearance, which is what lets their properties be
// CONSTANT.
QColor TandrelColorQml::paper() const { return TandrelColor::paper; }
QColor TandrelColorQml::ink() const { return TandrelColor::ink; }
QColor TandrelColorQml::charcoal() const { return TandrelColor::charcoal; }
QColor TandrelColorQml::aquaOnDark() const { return TandrelColor::aquaOnDark; }
QColor TandrelColorQml::aquaOnLight() const { return TandrelColor::aquaOnLight; }
QColor TandrelColorQml::silverHigh() const { return TandrelColor::silverHigh; }
QColor TandrelColorQml::silverMid() const { return TandrelColor::silverMid; }
QColor TandrelColorQml::silverLow() const { return TandrelColor::silverLow; }
QColor TandrelColorQml::midnight() const { return TandrelColor::midnight; }
QColor TandrelColorQml::midnightDeep() const { return TandrelColor::midnightDeep; }
QColor TandrelColorQml::mist() const { return TandrelColor::mist; }
QColor TandrelColorQml::rimLight() const { return TandrelColor::rimLight; }
QColor TandrelColorQml::shadow() const { return TandrelColor::shadow; }

double TandrelColorQml::tintOpacity() const
{
    return TandrelPalette::tintOpacity;
}

QColor TandrelColorQml::tone(const QString& name) const
{
    // The name becomes a tone, the tone a colour pair, and current picks the value for the
    // appearance at the time of the call.
    return color(toneNamed(name)).current();
}
