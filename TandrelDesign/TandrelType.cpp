/*
 * Turns faces into strings and back through one table, and finds type roles by exact,
 * case-sensitive name.
 */
#include "TandrelDesign/TandrelType.h"

namespace {

// Indexed by Face's numeric value, so it must keep the enum's order.
constexpr std::array<const char*, 4> faceNames{"display", "text", "label", "mono"};

} // namespace

QString TandrelTypeRole::toRaw(Face face)
{
    return QLatin1String(faceNames[size_t(face)]);
}

std::optional<TandrelTypeRole::Face> TandrelTypeRole::faceFromRaw(const QString& raw)
{
    for (size_t i = 0; i < faceNames.size(); ++i) {
        if (raw == QLatin1String(faceNames[i]))
            return Face(i);
    }
    return std::nullopt;
}

std::optional<TandrelTypeRole> TandrelType::named(const QString& name)
{
    // scale doesn't hold button, so it is tried separately.
    if (name == button.name)
        return button;
    for (const TandrelTypeRole& role : scale) {
        if (role.name == name)
            return role;
    }
    return std::nullopt;
}
