#pragma once

#include "TandrelDesign/TandrelPalette.h"

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>

// An sRGB colour of a 24-bit value, each byte divided by 255, at an opacity.
QColor tandrelColor(std::uint32_t rgb, double opacity = 1.0);

// A colour that differs between the light and the dark appearance. It keeps both values and resolves
// when it is read, so a view that reads it again after the appearance changes gets the other one.
struct TandrelDynamicColor {
    std::uint32_t light;
    std::uint32_t dark;
    double lightOpacity = 1.0;
    double darkOpacity = 1.0;

    QColor resolve(bool darkAppearance) const;
    // Against the process's Appearance.
    QColor current() const;
};

namespace TandrelColor {

inline constexpr TandrelDynamicColor background{0xFBFAF7, 0x15181D};
inline constexpr TandrelDynamicColor surface{0xF3F0E9, 0x1E222A};
inline constexpr TandrelDynamicColor surfaceRaised{0xECE8DF, 0x262B34};
inline constexpr TandrelDynamicColor well{0xE4E0D6, 0x0E1014};
inline constexpr TandrelDynamicColor text{0x1E222A, 0xFBFAF7};
inline constexpr TandrelDynamicColor secondaryText{0x55534E, 0xBCC1C9};
inline constexpr TandrelDynamicColor hairline{0xD9D6CF, 0xFFFFFF, 1.0, 0.1};
inline constexpr TandrelDynamicColor accent{0x1A8CC7, 0x34AEE4};
inline constexpr TandrelDynamicColor accentText{0x0B5A85, 0x5EC2EE};
inline constexpr TandrelDynamicColor primaryFill{0x15181D, 0x34AEE4};
inline constexpr TandrelDynamicColor onPrimary{0xFBFAF7, 0x15181D};
inline constexpr TandrelDynamicColor onAccent = onPrimary;
inline constexpr TandrelDynamicColor ok{0x17663E, 0x6FD09E};
inline constexpr TandrelDynamicColor warn{0x7D4900, 0xE8B04B};
inline constexpr TandrelDynamicColor danger{0xA8231C, 0xFF9C93};

// Surfaces: cards and the accent glow behind them.
inline constexpr TandrelDynamicColor card{0xF3F0E9, 0x1E222A, 0.92, 1.0};
inline constexpr TandrelDynamicColor glow{0x1A8CC7, 0x34AEE4, 0.16, 0.14};

// The same in both appearances.
inline const QColor paper = tandrelColor(TandrelPalette::paper);
inline const QColor ink = tandrelColor(TandrelPalette::ink);
inline const QColor charcoal = tandrelColor(TandrelPalette::charcoal);
inline const QColor aquaOnDark = tandrelColor(TandrelPalette::aquaDark);
inline const QColor aquaOnLight = tandrelColor(TandrelPalette::aquaLight);
inline const QColor silverHigh = tandrelColor(TandrelPalette::silverHigh);
inline const QColor silverMid = tandrelColor(TandrelPalette::silverMid);
inline const QColor silverLow = tandrelColor(TandrelPalette::silverLow);
inline const QColor midnight = tandrelColor(TandrelPalette::charcoal);
inline const QColor midnightDeep = tandrelColor(TandrelPalette::midnightDeep);
inline const QColor mist = tandrelColor(TandrelPalette::paper);
inline const QColor rimLight = QColor(Qt::white);
inline const QColor shadow = QColor(Qt::black);

// The silver of rings and rims, from top-leading to bottom-trailing, evenly spaced: lightest at
// both ends and darkest at the middle.
QList<QColor> silver();

} // namespace TandrelColor

// The semantic tones of pills, badges, banners and notices.
enum class TandrelTone { ok, warn, danger, accent, neutral };

// Accent text, not the accent fill, carries the accent tone: it is the one that reads as text.
const TandrelDynamicColor& color(TandrelTone tone);

// A tone by its name ("ok", "warn", "danger", "accent", "neutral"), as QML names tones; an unknown
// name is neutral.
QString toneName(TandrelTone tone);
TandrelTone toneNamed(const QString& name);
