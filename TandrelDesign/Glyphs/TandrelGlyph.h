#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// One step of a glyph's outline, in units of the 24-unit grid (origin top-left, y downwards).
struct TandrelGlyphOp {
    enum class Kind : std::uint8_t { move, line, curve, close };

    Kind kind;
    // move and line use x, y; curve uses the first control point, the second, then the end point;
    // the numbers an op does not use are 0.
    std::array<double, 6> n;

    friend constexpr bool operator==(const TandrelGlyphOp&, const TandrelGlyphOp&) = default;
};

// The line-drawn glyphs of the Apple apps and services the app acts on.
enum class TandrelGlyph {
    mail,
    messages,
    calendar,
    contacts,
    reminders,
    notes,
    drive,
    photos,
    findmy,
    home,
    shortcuts,
    music,
    tv,
    safari,
    mac,
    keychain,
};

namespace TandrelGlyphInfo {

inline constexpr double gridSize = 24;
// In grid units: a glyph drawn at size s strokes at strokeWidth * s / gridSize.
inline constexpr double strokeWidth = 1.8;

inline constexpr std::array<TandrelGlyph, 16> allCases {
    TandrelGlyph::mail,
    TandrelGlyph::messages,
    TandrelGlyph::calendar,
    TandrelGlyph::contacts,
    TandrelGlyph::reminders,
    TandrelGlyph::notes,
    TandrelGlyph::drive,
    TandrelGlyph::photos,
    TandrelGlyph::findmy,
    TandrelGlyph::home,
    TandrelGlyph::shortcuts,
    TandrelGlyph::music,
    TandrelGlyph::tv,
    TandrelGlyph::safari,
    TandrelGlyph::mac,
    TandrelGlyph::keychain,
};

// The background of a glyph's tile: colours top to bottom, along the diagonal from top-leading at
// their locations, or once clockwise round the centre from startDegrees past twelve o'clock.
struct TileFill {
    enum class Kind { vertical, diagonal, angular };

    Kind kind;
    std::vector<std::uint32_t> colors;
    std::vector<double> locations;
    double startDegrees = 0;

    bool operator==(const TileFill&) const = default;
};

// Only the raw value ("findmy"), never the title ("Find My"), names a glyph.
std::optional<TandrelGlyph> fromRaw(const QString& raw);
QString rawValue(TandrelGlyph glyph);
QString title(TandrelGlyph glyph);
const TileFill& tileFill(TandrelGlyph glyph);
std::uint32_t tileInk(TandrelGlyph glyph);
// The glyph's constant table: the same storage on every call, nothing built.
std::span<const TandrelGlyphOp> ops(TandrelGlyph glyph);

} // namespace TandrelGlyphInfo

// The glyph's outline in a rectangle: the grid scaled to the shorter side and centred.
QPainterPath glyphPath(TandrelGlyph glyph, const QRectF& rect);
