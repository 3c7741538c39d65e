/*
 * Gives QML the facts about glyphs by their raw names, and turns a glyph's tile fill into a
 * gradient object. The lookups go through fromRaw first, so an unknown name ends in an empty
 * answer. Gradients are made on the first request and kept in m_fills, so tiles of the same glyph
 * share one.
 */
#include "TandrelDesign/Qml/TandrelGlyphQml.h"

#include "TandrelDesign/Glyphs/TandrelGlyph.h"
#include "TandrelDesign/Painting/TandrelGradient.h"
#include "TandrelDesign/TandrelColor.h"

#include <QQmlEngine>

namespace {

QList<QColor> colorsOf(const std::vector<std::uint32_t>& values)
{
    QList<QColor> colors;
    for (std::uint32_t value : values)
        colors.append(tandrelColor(value));
    return colors;
}

TandrelGradient* gradientOf(const TandrelGlyphInfo::TileFill& fill, QObject* owner)
{
    using Kind = TandrelGlyphInfo::TileFill::Kind;
    TandrelGradient* gradient = nullptr;
    // Every kind has to set gradient, since setColors below is called on it without a test; a new
    // kind needs its own case.
    switch (fill.kind) {
    case Kind::vertical:
        // Only the colours are set for this kind; direction and locations stay at the gradient's
        // defaults.
        gradient = new TandrelLinearGradient(owner);
        break;
    case Kind::diagonal: {
        auto* linear = new TandrelLinearGradient(owner);
        linear->setStart({ 0, 0 });
        linear->setEnd({ 1, 1 });
        linear->setLocations(QList<qreal>(fill.locations.begin(), fill.locations.end()));
        gradient = linear;
        break;
    }
    case Kind::angular: {
        auto* angular = new TandrelAngularGradient(owner);
        angular->setStartDegrees(fill.startDegrees);
        gradient = angular;
        break;
    }
    }
    gradient->setColors(colorsOf(fill.colors));
    // Shared by every tile of the glyph: no engine may collect it.
    QQmlEngine::setObjectOwnership(gradient, QQmlEngine::CppOwnership);
    return gradient;
}

} // namespace

QStringList TandrelGlyphQml::allCases() const
{
    QStringList names;
    for (TandrelGlyph glyph : TandrelGlyphInfo::allCases)
        names.append(TandrelGlyphInfo::rawValue(glyph));
    return names;
}

double TandrelGlyphQml::gridSize() const
{
    return TandrelGlyphInfo::gridSize;
}

double TandrelGlyphQml::strokeWidth() const
{
    return TandrelGlyphInfo::strokeWidth;
}

QString TandrelGlyphQml::title(const QString& glyph) const
{
    const std::optional<TandrelGlyph> found = TandrelGlyphInfo::fromRaw(glyph);
    return found ? TandrelGlyphInfo::title(*found) : QString();
}

QColor TandrelGlyphQml::tileInk(const QString& glyph) const
{
    const std::optional<TandrelGlyph> found = TandrelGlyphInfo::fromRaw(glyph);
    return found ? tandrelColor(TandrelGlyphInfo::tileInk(*found)) : QColor();
}

TandrelGradient* TandrelGlyphQml::tileFill(const QString& glyph)
{
    const std::optional<TandrelGlyph> found = TandrelGlyphInfo::fromRaw(glyph);
    // Returning before the map is touched keeps unknown names out of it.
    if (!found)
        return nullptr;
    // One lookup both finds and reserves the entry: the first call for a glyph inserts null and
    // fills it in below, and later calls return that same pointer. Being the gradient's parent,
    // this object also deletes it.
    auto [at, added] = m_fills.try_emplace(glyph, nullptr);
    if (added)
        at->second = gradientOf(TandrelGlyphInfo::tileFill(*found), this);
    return at->second;
}
