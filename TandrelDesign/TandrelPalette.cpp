/*
 * Does the colour arithmetic of the palette: splitting packed values into channels, relative
 * luminance, contrast ratio and blending. textPairs() uses it to list named text and background
 * combinations, including text on a pill tinted with its own colour.
 */
#include "TandrelDesign/TandrelPalette.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace TandrelPalette {

namespace {

// Shift 16 selects red, 8 green and 0 blue; for 0x1A8CC7, shift 8 gives 140 / 255, about 0.55.
double channel(std::uint32_t rgb, int shift)
{
    return double((rgb >> shift) & 0xFF) / 255.0;
}

// Undoes the sRGB transfer curve, since luminance weights apply to linear light.
double linear(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

void appendGroup(QList<TextPair>& pairs, const char* group, std::span<const NamedColor> texts,
                 std::span<const NamedColor> backgrounds)
{
    for (const NamedColor& text : texts) {
        for (const NamedColor& background : backgrounds) {
            const QString start = QStringLiteral("%1 %2").arg(QLatin1String(group), QLatin1String(text.name));
            const QString on = QLatin1String(background.name);
            pairs.append({start + QStringLiteral(" on ") + on, text.rgb, background.rgb});
            // The pill's fill is the text colour laid over the background at tintOpacity,
            // flattened to one opaque value. Each text and background therefore adds two pairs.
            pairs.append({start + QStringLiteral(" pill on ") + on, text.rgb,
                          blend(text.rgb, background.rgb, tintOpacity)});
        }
    }
}

} // namespace

Components components(std::uint32_t rgb)
{
    return {channel(rgb, 16), channel(rgb, 8), channel(rgb, 0)};
}

double luminance(std::uint32_t rgb)
{
    const Components c = components(rgb);
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

double contrast(std::uint32_t first, std::uint32_t second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    // Taking max and min makes the argument order irrelevant. Results run from 1 for equal colours
    // to 1.05 / 0.05 = 21 for white and black.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::uint32_t blend(std::uint32_t foreground, std::uint32_t background, double opacity)
{
    std::uint32_t result = 0;
    for (int shift : {16, 8, 0}) {
        const double value = double((foreground >> shift) & 0xFF) * opacity
            + double((background >> shift) & 0xFF) * (1 - opacity);
        // The clamp keeps an opacity outside 0 to 1 from spilling into a neighbouring channel.
        // White over black at 0.5 gives 127.5, rounded to 128.
        const auto byte = std::uint32_t(std::clamp(std::round(value), 0.0, 255.0));
        result |= byte << shift;
    }
    return result;
}

QList<TextPair> textPairs()
{
    QList<TextPair> pairs;
    appendGroup(pairs, "light", lightText, lightBackgrounds);
    appendGroup(pairs, "dark", darkText, darkBackgrounds);
    // Buttons have solid fills, so they are listed singly without a pill variant.
    pairs.append({QStringLiteral("light primary button"), paper, charcoal});
    pairs.append({QStringLiteral("light destructive button"), white, danger});
    pairs.append({QStringLiteral("light destructive button on mist"), mistSurface, danger});
    pairs.append({QStringLiteral("dark primary button"), charcoal, aquaDark});
    pairs.append({QStringLiteral("dark destructive button"), charcoal, dangerDark});
    return pairs;
}

} // namespace TandrelPalette
