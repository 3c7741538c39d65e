/*
 * Turns packed palette values into QColor, picks the light or dark variant of a dynamic colour,
 * and maps tones to colours and names. current() reads the process's Appearance at each call and
 * passes it to resolve(), so nothing is cached here.
 */
#include "TandrelDesign/TandrelColor.h"

#include "TandrelDesign/Appearance.h"

#include <utility>

QColor tandrelColor(std::uint32_t rgb, double opacity)
{
    const TandrelPalette::Components c = TandrelPalette::components(rgb);
    // For 0x1A8CC7 the bytes 26, 140 and 199 become about 0.10, 0.55 and 0.78.
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(opacity));
}

QColor TandrelDynamicColor::resolve(bool darkAppearance) const
{
    return darkAppearance ? tandrelColor(dark, darkOpacity) : tandrelColor(light, lightOpacity);
}

QColor TandrelDynamicColor::current() const
{
    return resolve(Appearance::instance()->dark());
}

const TandrelDynamicColor& color(TandrelTone tone)
{
    switch (tone) {
    case TandrelTone::ok:
        return TandrelColor::ok;
    case TandrelTone::warn:
        return TandrelColor::warn;
    case TandrelTone::danger:
        return TandrelColor::danger;
    case TandrelTone::accent:
        return TandrelColor::accentText;
    case TandrelTone::neutral:
        // Neutral shares the return after the switch, which also catches a value outside the enum.
        break;
    }
    return TandrelColor::secondaryText;
}

QList<QColor> TandrelColor::silver()
{
    // Five stops, at 0, 0.25, 0.5, 0.75 and 1 when evenly spaced.
    return {silverHigh, silverMid, tandrelColor(TandrelPalette::silverLow, 0.9), silverMid,
            tandrelColor(TandrelPalette::silverHigh, 0.9)};
}

namespace {

// Read in both directions by toneName() and toneNamed(), so a new tone needs its entry here or it
// becomes neutral.
constexpr std::pair<TandrelTone, const char*> toneNames[] = {
    {TandrelTone::ok, "ok"},         {TandrelTone::warn, "warn"},       {TandrelTone::danger, "danger"},
    {TandrelTone::accent, "accent"}, {TandrelTone::neutral, "neutral"},
};

} // namespace

QString toneName(TandrelTone tone)
{
    for (const auto& [known, name] : toneNames)
        if (known == tone)
            return QLatin1String(name);
    return QStringLiteral("neutral");
}

TandrelTone toneNamed(const QString& name)
{
    for (const auto& [tone, known] : toneNames)
        if (name == QLatin1String(known))
            return tone;
    return TandrelTone::neutral;
}
