#pragma once

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

// The design's colours as 24-bit sRGB numbers 0xRRGGBB, with the WCAG 2.0 arithmetic a contrast
// audit needs and the text-on-background pairs it walks.
namespace TandrelPalette {

inline constexpr std::uint32_t paper = 0xFBFAF7;
inline constexpr std::uint32_t linen = 0xECE8DF;
inline constexpr std::uint32_t well = 0xE4E0D6;
inline constexpr std::uint32_t mistSurface = 0xF3F0E9;
inline constexpr std::uint32_t white = 0xFFFFFF;
inline constexpr std::uint32_t line = 0xD9D6CF;
inline constexpr std::uint32_t ink = 0x1E222A;
inline constexpr std::uint32_t charcoal = 0x15181D;
inline constexpr std::uint32_t charcoal2 = 0x1E222A;
inline constexpr std::uint32_t charcoal3 = 0x262B34;
inline constexpr std::uint32_t midnightDeep = 0x0E1014;
inline constexpr std::uint32_t charcoalTop = 0x1A1D23;
inline constexpr std::uint32_t navyGlow = 0x1C426B;
inline constexpr std::uint32_t navyGlowSoft = 0x163456;
inline constexpr std::uint32_t aquaDark = 0x34AEE4;
inline constexpr std::uint32_t aquaLight = 0x1A8CC7;
inline constexpr std::uint32_t seaInk = 0x0B5A85;
inline constexpr std::uint32_t aquaText = 0x5EC2EE;
inline constexpr std::uint32_t silverHigh = 0xF7F8FA;
inline constexpr std::uint32_t silverMid = 0xB9BEC6;
inline constexpr std::uint32_t silverLow = 0x7D838D;
inline constexpr std::uint32_t mutedLight = 0x55534E;
inline constexpr std::uint32_t mutedDark = 0xBCC1C9;
inline constexpr std::uint32_t ok = 0x17663E;
inline constexpr std::uint32_t okDark = 0x6FD09E;
inline constexpr std::uint32_t warn = 0x7D4900;
inline constexpr std::uint32_t warnDark = 0xE8B04B;
inline constexpr std::uint32_t danger = 0xA8231C;
inline constexpr std::uint32_t dangerDark = 0xFF9C93;
inline constexpr std::uint32_t tileIvory = 0xFCF9F5;
inline constexpr std::uint32_t mistHigh = 0xFCFBF9;
inline constexpr std::uint32_t mistLow = 0xF7F5F0;
inline constexpr std::uint32_t mistBanner = 0xF3F0E9;
inline constexpr std::uint32_t mistBannerFade = 0xF7F5F0;

// The opacity at which a tone colour is laid over a surface to make a pill's fill.
inline constexpr double tintOpacity = 0.08;

struct Components {
    double red;
    double green;
    double blue;
};

struct NamedColor {
    const char* name;
    std::uint32_t rgb;
};

struct TextPair {
    QString name;
    std::uint32_t text;
    std::uint32_t background;
};

inline constexpr std::array<NamedColor, 4> lightBackgrounds{{
    {"paper", paper}, {"surface", mistSurface}, {"raised", linen}, {"well", well}}};
inline constexpr std::array<NamedColor, 3> darkBackgrounds{{
    {"background", charcoal}, {"surface", charcoal2}, {"raised", charcoal3}}};
inline constexpr std::array<NamedColor, 6> lightText{{
    {"text", ink}, {"secondary", mutedLight}, {"accent", seaInk}, {"ok", ok}, {"warn", warn}, {"danger", danger}}};
inline constexpr std::array<NamedColor, 6> darkText{{
    {"text", paper}, {"secondary", mutedDark}, {"accent", aquaText}, {"ok", okDark}, {"warn", warnDark},
    {"danger", dangerDark}}};

// Each byte divided by 255.
Components components(std::uint32_t rgb);
// Relative luminance, with the WCAG 2.0 threshold 0.03928.
double luminance(std::uint32_t rgb);
// (lighter + 0.05) / (darker + 0.05): 1 to 21, whatever the order.
double contrast(std::uint32_t first, std::uint32_t second);
// Per channel, rounded half away from zero.
std::uint32_t blend(std::uint32_t foreground, std::uint32_t background, double opacity);
// Every text colour on every background of its appearance, plain and as a pill, then the buttons.
QList<TextPair> textPairs();

} // namespace TandrelPalette
