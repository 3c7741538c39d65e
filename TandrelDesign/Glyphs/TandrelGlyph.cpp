/*
 * Holds the app glyphs as small drawing programs on a common grid, with their names, inks and tile
 * fills, and turns a program into a painter path of any size. The tables are found by the glyph's
 * enum value, so their entries must all stand in the enum's order. The accessors in
 * TandrelGlyphInfo look up a single entry; glyphPath takes the ops from there, then scales and
 * centres them in the rectangle it is given. The data is static, so the spans and references
 * handed out stay valid.
 */
#include "TandrelDesign/Glyphs/TandrelGlyph.h"

#include "TandrelDesign/TandrelPalette.h"

#include <algorithm>

namespace {

using Op = TandrelGlyphOp::Kind;

// Every outline's corners are single curves with control points 0.5523 of the radius from their
// ends, and a dot is a circle of four curves or, where the round cap makes one, a line 0.01 long.
constexpr TandrelGlyphOp mailOps[] = {
    { Op::move, { 5.5, 5.5, 0, 0, 0, 0 } },
    { Op::line, { 18.5, 5.5, 0, 0, 0, 0 } },
    { Op::curve, { 19.881, 5.5, 21, 6.619, 21, 8 } },
    { Op::line, { 21, 16, 0, 0, 0, 0 } },
    { Op::curve, { 21, 17.381, 19.881, 18.5, 18.5, 18.5 } },
    { Op::line, { 5.5, 18.5, 0, 0, 0, 0 } },
    { Op::curve, { 4.119, 18.5, 3, 17.381, 3, 16 } },
    { Op::line, { 3, 8, 0, 0, 0, 0 } },
    { Op::curve, { 3, 6.619, 4.119, 5.5, 5.5, 5.5 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 5, 8.4, 0, 0, 0, 0 } },
    { Op::line, { 10.1, 12.1, 0, 0, 0, 0 } },
    { Op::move, { 19, 8.4, 0, 0, 0, 0 } },
    { Op::line, { 13.9, 12.1, 0, 0, 0, 0 } },
    { Op::move, { 12.8, 13.3, 0, 0, 0, 0 } },
    { Op::curve, { 12.8, 13.742, 12.442, 14.1, 12, 14.1 } },
    { Op::curve, { 11.558, 14.1, 11.2, 13.742, 11.2, 13.3 } },
    { Op::curve, { 11.2, 12.858, 11.558, 12.5, 12, 12.5 } },
    { Op::curve, { 12.442, 12.5, 12.8, 12.858, 12.8, 13.3 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
};

// The outline starts in the middle of the top edge and comes back there before closing. Its
// corners have a radius of 3: from 17.5 the first control point lies at 17.5 + 0.5523 × 3 =
// 19.157. The corner beside the tail at (5.5, 20.5) is drawn freehand and does not follow that
// rule. Of the three dots the outer two are 0.01 lines, as wide as the stroke, while the middle
// one is a circle of radius 0.9.
constexpr TandrelGlyphOp messagesOps[] = {
    { Op::move, { 12, 4.5, 0, 0, 0, 0 } },
    { Op::line, { 17.5, 4.5, 0, 0, 0, 0 } },
    { Op::curve, { 19.157, 4.5, 20.5, 5.843, 20.5, 7.5 } },
    { Op::line, { 20.5, 13.5, 0, 0, 0, 0 } },
    { Op::curve, { 20.5, 15.157, 19.157, 16.5, 17.5, 16.5 } },
    { Op::line, { 10, 16.5, 0, 0, 0, 0 } },
    { Op::line, { 5.5, 20.5, 0, 0, 0, 0 } },
    { Op::line, { 6.6, 16.3, 0, 0, 0, 0 } },
    { Op::curve, { 4.9, 15.8, 3.5, 14.8, 3.5, 13.5 } },
    { Op::line, { 3.5, 7.5, 0, 0, 0, 0 } },
    { Op::curve, { 3.5, 5.843, 4.843, 4.5, 6.5, 4.5 } },
    { Op::line, { 12, 4.5, 0, 0, 0, 0 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 8.3, 10.5, 0, 0, 0, 0 } },
    { Op::line, { 8.31, 10.5, 0, 0, 0, 0 } },
    { Op::move, { 12.9, 10.5, 0, 0, 0, 0 } },
    { Op::curve, { 12.9, 10.997, 12.497, 11.4, 12, 11.4 } },
    { Op::curve, { 11.503, 11.4, 11.1, 10.997, 11.1, 10.5 } },
    { Op::curve, { 11.1, 10.003, 11.503, 9.6, 12, 9.6 } },
    { Op::curve, { 12.497, 9.6, 12.9, 10.003, 12.9, 10.5 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 15.7, 10.5, 0, 0, 0, 0 } },
    { Op::line, { 15.71, 10.5, 0, 0, 0, 0 } },
};

// The frame runs from 3.5 to 20.5 across and from 5.5 to 20 down, with corners of radius 2.5 (18 +
// 1.381 = 19.381). The two short strokes at 8 and 16 cross its top edge, and the rule at 9.5 spans
// its full width, so a wider frame needs a longer rule.
constexpr TandrelGlyphOp calendarOps[] = {
    { Op::move, { 6, 5.5, 0, 0, 0, 0 } },
    { Op::line, { 18, 5.5, 0, 0, 0, 0 } },
    { Op::curve, { 19.381, 5.5, 20.5, 6.619, 20.5, 8 } },
    { Op::line, { 20.5, 17.5, 0, 0, 0, 0 } },
    { Op::curve, { 20.5, 18.881, 19.381, 20, 18, 20 } },
    { Op::line, { 6, 20, 0, 0, 0, 0 } },
    { Op::curve, { 4.619, 20, 3.5, 18.881, 3.5, 17.5 } },
    { Op::line, { 3.5, 8, 0, 0, 0, 0 } },
    { Op::curve, { 3.5, 6.619, 4.619, 5.5, 6, 5.5 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 8, 3.5, 0, 0, 0, 0 } },
    { Op::line, { 8, 7, 0, 0, 0, 0 } },
    { Op::move, { 16, 3.5, 0, 0, 0, 0 } },
    { Op::line, { 16, 7, 0, 0, 0, 0 } },
    { Op::move, { 3.5, 9.5, 0, 0, 0, 0 } },
    { Op::line, { 20.5, 9.5, 0, 0, 0, 0 } },
    { Op::move, { 8.9, 13, 0, 0, 0, 0 } },
    { Op::curve, { 8.9, 13.497, 8.497, 13.9, 8, 13.9 } },
    { Op::curve, { 7.503, 13.9, 7.1, 13.497, 7.1, 13 } },
    { Op::curve, { 7.1, 12.503, 7.503, 12.1, 8, 12.1 } },
    { Op::curve, { 8.497, 12.1, 8.9, 12.503, 8.9, 13 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 11, 13, 0, 0, 0, 0 } },
    { Op::line, { 17, 13, 0, 0, 0, 0 } },
    { Op::move, { 7.5, 16.5, 0, 0, 0, 0 } },
    { Op::line, { 14.5, 16.5, 0, 0, 0, 0 } },
};

// The rule at x 7 is the spine of a cover that runs from 4 to 18.5. The head is a circle of radius
// 2.2 around (12.6, 9.6), and the closed shoulders below it are centred on the same x. The two
// tabs bulge from the cover's right edge out to 20.5; they are left open because that edge already
// closes them. Their control points use 0.55 of the radius 2, that is 1.1.
constexpr TandrelGlyphOp contactsOps[] = {
    { Op::move, { 6.5, 3.5, 0, 0, 0, 0 } },
    { Op::line, { 16, 3.5, 0, 0, 0, 0 } },
    { Op::curve, { 17.381, 3.5, 18.5, 4.619, 18.5, 6 } },
    { Op::line, { 18.5, 18, 0, 0, 0, 0 } },
    { Op::curve, { 18.5, 19.381, 17.381, 20.5, 16, 20.5 } },
    { Op::line, { 6.5, 20.5, 0, 0, 0, 0 } },
    { Op::curve, { 5.119, 20.5, 4, 19.381, 4, 18 } },
    { Op::line, { 4, 6, 0, 0, 0, 0 } },
    { Op::curve, { 4, 4.619, 5.119, 3.5, 6.5, 3.5 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 7, 3.5, 0, 0, 0, 0 } },
    { Op::line, { 7, 20.5, 0, 0, 0, 0 } },
    { Op::move, { 14.8, 9.6, 0, 0, 0, 0 } },
    { Op::curve, { 14.8, 10.815, 13.815, 11.8, 12.6, 11.8 } },
    { Op::curve, { 11.385, 11.8, 10.4, 10.815, 10.4, 9.6 } },
    { Op::curve, { 10.4, 8.385, 11.385, 7.4, 12.6, 7.4 } },
    { Op::curve, { 13.815, 7.4, 14.8, 8.385, 14.8, 9.6 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 8.8, 16.5, 0, 0, 0, 0 } },
    { Op::curve, { 8.8, 14.6, 10.5, 13.4, 12.6, 13.4 } },
    { Op::curve, { 14.7, 13.4, 16.4, 14.6, 16.4, 16.5 } },
    { Op::line, { 8.8, 16.5, 0, 0, 0, 0 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 18.5, 6.5, 0, 0, 0, 0 } },
    { Op::curve, { 19.6, 6.5, 20.5, 7.4, 20.5, 8.5 } },
    { Op::curve, { 20.5, 9.6, 19.6, 10.5, 18.5, 10.5 } },
    { Op::move, { 18.5, 13.5, 0, 0, 0, 0 } },
    { Op::curve, { 19.6, 13.5, 20.5, 14.4, 20.5, 15.5 } },
    { Op::curve, { 20.5, 16.6, 19.6, 17.5, 18.5, 17.5 } },
};

// Three rows at 7, 12.5 and 18, each with a mark on the left and a line from 11.5 to 20.5. The
// marks share the centre x 6.2: the tick reaches from 4 to 8.4, the dot has a radius of 0.9 and
// the ring one of 2. The tick is an open path, since closing it would make a triangle.
constexpr TandrelGlyphOp remindersOps[] = {
    { Op::move, { 4, 7, 0, 0, 0, 0 } },
    { Op::line, { 5.6, 8.6, 0, 0, 0, 0 } },
    { Op::line, { 8.4, 5.4, 0, 0, 0, 0 } },
    { Op::move, { 11.5, 7, 0, 0, 0, 0 } },
    { Op::line, { 20.5, 7, 0, 0, 0, 0 } },
    { Op::move, { 7.1, 12.5, 0, 0, 0, 0 } },
    { Op::curve, { 7.1, 12.997, 6.697, 13.4, 6.2, 13.4 } },
    { Op::curve, { 5.703, 13.4, 5.3, 12.997, 5.3, 12.5 } },
    { Op::curve, { 5.3, 12.003, 5.703, 11.6, 6.2, 11.6 } },
    { Op::curve, { 6.697, 11.6, 7.1, 12.003, 7.1, 12.5 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 11.5, 12.5, 0, 0, 0, 0 } },
    { Op::line, { 20.5, 12.5, 0, 0, 0, 0 } },
    { Op::move, { 8.2, 18, 0, 0, 0, 0 } },
    { Op::curve, { 8.2, 19.105, 7.305, 20, 6.2, 20 } },
    { Op::curve, { 5.095, 20, 4.2, 19.105, 4.2, 18 } },
    { Op::curve, { 4.2, 16.895, 5.095, 16, 6.2, 16 } },
    { Op::curve, { 7.305, 16, 8.2, 16.895, 8.2, 18 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 11.5, 18, 0, 0, 0, 0 } },
    { Op::line, { 20.5, 18, 0, 0, 0, 0 } },
};

// The sheet's top right corner is cut from (14.5, 3.5) to (19.5, 8.5), and the fold is a second,
// open path between the same two points. Moving the cut means moving both. The fold's inner corner
// has a radius of 1.5, which puts its control point at 7 + 0.828 = 7.828.
constexpr TandrelGlyphOp notesOps[] = {
    { Op::move, { 7, 3.5, 0, 0, 0, 0 } },
    { Op::line, { 14.5, 3.5, 0, 0, 0, 0 } },
    { Op::line, { 19.5, 8.5, 0, 0, 0, 0 } },
    { Op::line, { 19.5, 18, 0, 0, 0, 0 } },
    { Op::curve, { 19.5, 19.381, 18.381, 20.5, 17, 20.5 } },
    { Op::line, { 7, 20.5, 0, 0, 0, 0 } },
    { Op::curve, { 5.619, 20.5, 4.5, 19.381, 4.5, 18 } },
    { Op::line, { 4.5, 6, 0, 0, 0, 0 } },
    { Op::curve, { 4.5, 4.619, 5.619, 3.5, 7, 3.5 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 14.5, 3.5, 0, 0, 0, 0 } },
    { Op::line, { 14.5, 7, 0, 0, 0, 0 } },
    { Op::curve, { 14.5, 7.828, 15.172, 8.5, 16, 8.5 } },
    { Op::line, { 19.5, 8.5, 0, 0, 0, 0 } },
    { Op::move, { 9, 11.5, 0, 0, 0, 0 } },
    { Op::curve, { 9, 11.942, 8.642, 12.3, 8.2, 12.3 } },
    { Op::curve, { 7.758, 12.3, 7.4, 11.942, 7.4, 11.5 } },
    { Op::curve, { 7.4, 11.058, 7.758, 10.7, 8.2, 10.7 } },
    { Op::curve, { 8.642, 10.7, 9, 11.058, 9, 11.5 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 11, 11.5, 0, 0, 0, 0 } },
    { Op::line, { 16, 11.5, 0, 0, 0, 0 } },
    { Op::move, { 8, 15.5, 0, 0, 0, 0 } },
    { Op::line, { 16, 15.5, 0, 0, 0, 0 } },
};

// The top edge steps down from 5.5 to 7.5 between x 9.5 and 11.5, so the right corner starts lower
// than the left one. The outline begins on the left side at (3, 8) and its last curve ends at (3,
// 16): here the close draws the whole left edge and cannot be dropped.
constexpr TandrelGlyphOp driveOps[] = {
    { Op::move, { 3, 8, 0, 0, 0, 0 } },
    { Op::curve, { 3, 6.619, 4.119, 5.5, 5.5, 5.5 } },
    { Op::line, { 9.5, 5.5, 0, 0, 0, 0 } },
    { Op::line, { 11.5, 7.5, 0, 0, 0, 0 } },
    { Op::line, { 18.5, 7.5, 0, 0, 0, 0 } },
    { Op::curve, { 19.881, 7.5, 21, 8.619, 21, 10 } },
    { Op::line, { 21, 16, 0, 0, 0, 0 } },
    { Op::curve, { 21, 17.381, 19.881, 18.5, 18.5, 18.5 } },
    { Op::line, { 5.5, 18.5, 0, 0, 0, 0 } },
    { Op::curve, { 4.119, 18.5, 3, 17.381, 3, 16 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 3, 10.5, 0, 0, 0, 0 } },
    { Op::line, { 21, 10.5, 0, 0, 0, 0 } },
    { Op::move, { 12.9, 14.5, 0, 0, 0, 0 } },
    { Op::curve, { 12.9, 14.997, 12.497, 15.4, 12, 15.4 } },
    { Op::curve, { 11.503, 15.4, 11.1, 14.997, 11.1, 14.5 } },
    { Op::curve, { 11.1, 14.003, 11.503, 13.6, 12, 13.6 } },
    { Op::curve, { 12.497, 13.6, 12.9, 14.003, 12.9, 14.5 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
};

// The front card has corners of radius 2.2, and its ridge line stops short of the frame at both
// ends. Of the card behind it just the top and right edges are drawn, as an open path from (6.5,
// 4.5) to (21, 17), because the front card stands where the rest would be.
constexpr TandrelGlyphOp photosOps[] = {
    { Op::move, { 5.2, 7.5, 0, 0, 0, 0 } },
    { Op::line, { 15.8, 7.5, 0, 0, 0, 0 } },
    { Op::curve, { 17.015, 7.5, 18, 8.485, 18, 9.7 } },
    { Op::line, { 18, 18.3, 0, 0, 0, 0 } },
    { Op::curve, { 18, 19.515, 17.015, 20.5, 15.8, 20.5 } },
    { Op::line, { 5.2, 20.5, 0, 0, 0, 0 } },
    { Op::curve, { 3.985, 20.5, 3, 19.515, 3, 18.3 } },
    { Op::line, { 3, 9.7, 0, 0, 0, 0 } },
    { Op::curve, { 3, 8.485, 3.985, 7.5, 5.2, 7.5 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 9, 11.6, 0, 0, 0, 0 } },
    { Op::curve, { 9, 12.373, 8.373, 13, 7.6, 13 } },
    { Op::curve, { 6.827, 13, 6.2, 12.373, 6.2, 11.6 } },
    { Op::curve, { 6.2, 10.827, 6.827, 10.2, 7.6, 10.2 } },
    { Op::curve, { 8.373, 10.2, 9, 10.827, 9, 11.6 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 3.6, 18.2, 0, 0, 0, 0 } },
    { Op::line, { 8, 14.2, 0, 0, 0, 0 } },
    { Op::line, { 11, 16.8, 0, 0, 0, 0 } },
    { Op::line, { 13.6, 14.4, 0, 0, 0, 0 } },
    { Op::line, { 17.6, 18.2, 0, 0, 0, 0 } },
    { Op::move, { 6.5, 4.5, 0, 0, 0, 0 } },
    { Op::line, { 18.5, 4.5, 0, 0, 0, 0 } },
    { Op::curve, { 19.88, 4.5, 21, 5.62, 21, 7 } },
    { Op::line, { 21, 17, 0, 0, 0, 0 } },
};

constexpr TandrelGlyphOp findmyOps[] = {
    { Op::move, { 12, 17.6, 0, 0, 0, 0 } },
    { Op::curve, { 9.2, 14.6, 6.5, 11.8, 6.5, 8.6 } },
    { Op::curve, { 6.5, 5.5, 9, 3, 12, 3 } },
    { Op::curve, { 15, 3, 17.5, 5.5, 17.5, 8.6 } },
    { Op::curve, { 17.5, 11.8, 14.8, 14.6, 12, 17.6 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 13.8, 8.6, 0, 0, 0, 0 } },
    { Op::curve, { 13.8, 9.594, 12.994, 10.4, 12, 10.4 } },
    { Op::curve, { 11.006, 10.4, 10.2, 9.594, 10.2, 8.6 } },
    { Op::curve, { 10.2, 7.606, 11.006, 6.8, 12, 6.8 } },
    { Op::curve, { 12.994, 6.8, 13.8, 7.606, 13.8, 8.6 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 18.5, 19.6, 0, 0, 0, 0 } },
    { Op::curve, { 18.5, 20.705, 15.59, 21.6, 12, 21.6 } },
    { Op::curve, { 8.41, 21.6, 5.5, 20.705, 5.5, 19.6 } },
    { Op::curve, { 5.5, 18.495, 8.41, 17.6, 12, 17.6 } },
    { Op::curve, { 15.59, 17.6, 18.5, 18.495, 18.5, 19.6 } },
};

// Roof and walls are separate open paths. At x 5.5 the roof line is at about 9.35, so the walls,
// which start at 9.5, begin just beneath it; a change to the roof's slope has to carry them along.
// The stem under the circle starts at 14.1, the circle's lowest point (12.8 + 1.3).
constexpr TandrelGlyphOp homeOps[] = {
    { Op::move, { 3.5, 11, 0, 0, 0, 0 } },
    { Op::line, { 12, 4, 0, 0, 0, 0 } },
    { Op::line, { 20.5, 11, 0, 0, 0, 0 } },
    { Op::move, { 5.5, 9.5, 0, 0, 0, 0 } },
    { Op::line, { 5.5, 17, 0, 0, 0, 0 } },
    { Op::curve, { 5.5, 18.105, 6.395, 19, 7.5, 19 } },
    { Op::line, { 16.5, 19, 0, 0, 0, 0 } },
    { Op::curve, { 17.605, 19, 18.5, 18.105, 18.5, 17 } },
    { Op::line, { 18.5, 9.5, 0, 0, 0, 0 } },
    { Op::move, { 13.3, 12.8, 0, 0, 0, 0 } },
    { Op::curve, { 13.3, 13.518, 12.718, 14.1, 12, 14.1 } },
    { Op::curve, { 11.282, 14.1, 10.7, 13.518, 10.7, 12.8 } },
    { Op::curve, { 10.7, 12.082, 11.282, 11.5, 12, 11.5 } },
    { Op::curve, { 12.718, 11.5, 13.3, 12.082, 13.3, 12.8 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 12, 14.1, 0, 0, 0, 0 } },
    { Op::line, { 12, 16.4, 0, 0, 0, 0 } },
};

// The long stroke, the small circle's centre and the first ray lie on one diagonal, where x + y is
// 24: (13.5, 10.5), (14.8, 9.2) and (17.2, 6.8). The three plus signs are pairs of crossing lines
// around (8.5, 6), (19, 15) and (12.5, 3.8), with arms of 1.3, 1.3 and 0.8.
constexpr TandrelGlyphOp shortcutsOps[] = {
    { Op::move, { 4, 20, 0, 0, 0, 0 } },
    { Op::line, { 13.5, 10.5, 0, 0, 0, 0 } },
    { Op::move, { 15.7, 9.2, 0, 0, 0, 0 } },
    { Op::curve, { 15.7, 9.697, 15.297, 10.1, 14.8, 10.1 } },
    { Op::curve, { 14.303, 10.1, 13.9, 9.697, 13.9, 9.2 } },
    { Op::curve, { 13.9, 8.703, 14.303, 8.3, 14.8, 8.3 } },
    { Op::curve, { 15.297, 8.3, 15.7, 8.703, 15.7, 9.2 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 17.2, 6.8, 0, 0, 0, 0 } },
    { Op::line, { 18.4, 5.6, 0, 0, 0, 0 } },
    { Op::move, { 17.6, 10.2, 0, 0, 0, 0 } },
    { Op::line, { 19.2, 10.6, 0, 0, 0, 0 } },
    { Op::move, { 7.2, 6, 0, 0, 0, 0 } },
    { Op::line, { 9.8, 6, 0, 0, 0, 0 } },
    { Op::move, { 8.5, 4.7, 0, 0, 0, 0 } },
    { Op::line, { 8.5, 7.3, 0, 0, 0, 0 } },
    { Op::move, { 17.7, 15, 0, 0, 0, 0 } },
    { Op::line, { 20.3, 15, 0, 0, 0, 0 } },
    { Op::move, { 19, 13.7, 0, 0, 0, 0 } },
    { Op::line, { 19, 16.3, 0, 0, 0, 0 } },
    { Op::move, { 11.7, 3.8, 0, 0, 0, 0 } },
    { Op::line, { 13.3, 3.8, 0, 0, 0, 0 } },
    { Op::move, { 12.5, 3, 0, 0, 0, 0 } },
    { Op::line, { 12.5, 4.6, 0, 0, 0, 0 } },
};

// The head is an ellipse with the radii 3 and 2.4 around (10.3, 17.8), and the stem rises from its
// rightmost point. The second move to (13.3, 4) looks redundant but starts a new path there, so
// the flag closes at the stem's top and not at its foot. The flag's last curve has all its points
// at x 13.3 and so runs straight up the stem.
constexpr TandrelGlyphOp musicOps[] = {
    { Op::move, { 13.3, 17.8, 0, 0, 0, 0 } },
    { Op::curve, { 13.3, 19.126, 11.957, 20.2, 10.3, 20.2 } },
    { Op::curve, { 8.643, 20.2, 7.3, 19.126, 7.3, 17.8 } },
    { Op::curve, { 7.3, 16.474, 8.643, 15.4, 10.3, 15.4 } },
    { Op::curve, { 11.957, 15.4, 13.3, 16.474, 13.3, 17.8 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 13.3, 17.8, 0, 0, 0, 0 } },
    { Op::line, { 13.3, 4, 0, 0, 0, 0 } },
    { Op::move, { 13.3, 4, 0, 0, 0, 0 } },
    { Op::curve, { 14.6, 5.4, 16.4, 6.4, 17.6, 8.2 } },
    { Op::curve, { 18.8, 10, 18.8, 12.2, 17.8, 14.2 } },
    { Op::curve, { 17.6, 14.6, 17.1, 14.5, 17.2, 14.1 } },
    { Op::curve, { 17.6, 12.6, 17.4, 11.2, 16.5, 10.1 } },
    { Op::curve, { 15.6, 9, 14.4, 8.4, 13.3, 8.2 } },
    { Op::curve, { 13.3, 7, 13.3, 5.4, 13.3, 4 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
};

// The triangle's middle, 13.5, is halfway between the screen's edges at 7 and 20, and its close
// draws the upright left side. The antenna is an open V whose low point at (12, 6.2) falls inside
// the dot of radius 0.6 around (12, 5.8).
constexpr TandrelGlyphOp tvOps[] = {
    { Op::move, { 5.5, 7, 0, 0, 0, 0 } },
    { Op::line, { 18.5, 7, 0, 0, 0, 0 } },
    { Op::curve, { 19.881, 7, 21, 8.119, 21, 9.5 } },
    { Op::line, { 21, 17.5, 0, 0, 0, 0 } },
    { Op::curve, { 21, 18.881, 19.881, 20, 18.5, 20 } },
    { Op::line, { 5.5, 20, 0, 0, 0, 0 } },
    { Op::curve, { 4.119, 20, 3, 18.881, 3, 17.5 } },
    { Op::line, { 3, 9.5, 0, 0, 0, 0 } },
    { Op::curve, { 3, 8.119, 4.119, 7, 5.5, 7 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 8, 3.2, 0, 0, 0, 0 } },
    { Op::line, { 12, 6.2, 0, 0, 0, 0 } },
    { Op::line, { 16, 3.2, 0, 0, 0, 0 } },
    { Op::move, { 12.6, 5.8, 0, 0, 0, 0 } },
    { Op::curve, { 12.6, 6.131, 12.331, 6.4, 12, 6.4 } },
    { Op::curve, { 11.669, 6.4, 11.4, 6.131, 11.4, 5.8 } },
    { Op::curve, { 11.4, 5.469, 11.669, 5.2, 12, 5.2 } },
    { Op::curve, { 12.331, 5.2, 12.6, 5.469, 12.6, 5.8 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 10.5, 10.5, 0, 0, 0, 0 } },
    { Op::line, { 15, 13.5, 0, 0, 0, 0 } },
    { Op::line, { 10.5, 16.5, 0, 0, 0, 0 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
};

// The dot at 5.5 sits halfway between the window's top at 3.5 and the rule at 7.5. The globe has a
// radius of 4.5 around (12, 14); its meridian is an ellipse of the same height with a half width
// of 2. The arc's ends lie exactly on the globe: (15.6, 11.3) is 3.6 across and 2.7 up from the
// centre, which gives 4.5.
constexpr TandrelGlyphOp safariOps[] = {
    { Op::move, { 5.5, 3.5, 0, 0, 0, 0 } },
    { Op::line, { 18.5, 3.5, 0, 0, 0, 0 } },
    { Op::curve, { 19.881, 3.5, 21, 4.619, 21, 6 } },
    { Op::line, { 21, 18, 0, 0, 0, 0 } },
    { Op::curve, { 21, 19.381, 19.881, 20.5, 18.5, 20.5 } },
    { Op::line, { 5.5, 20.5, 0, 0, 0, 0 } },
    { Op::curve, { 4.119, 20.5, 3, 19.381, 3, 18 } },
    { Op::line, { 3, 6, 0, 0, 0, 0 } },
    { Op::curve, { 3, 4.619, 4.119, 3.5, 5.5, 3.5 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 3, 7.5, 0, 0, 0, 0 } },
    { Op::line, { 21, 7.5, 0, 0, 0, 0 } },
    { Op::move, { 5.8, 5.5, 0, 0, 0, 0 } },
    { Op::line, { 5.81, 5.5, 0, 0, 0, 0 } },
    { Op::move, { 16.5, 14, 0, 0, 0, 0 } },
    { Op::curve, { 16.5, 16.485, 14.485, 18.5, 12, 18.5 } },
    { Op::curve, { 9.515, 18.5, 7.5, 16.485, 7.5, 14 } },
    { Op::curve, { 7.5, 11.515, 9.515, 9.5, 12, 9.5 } },
    { Op::curve, { 14.485, 9.5, 16.5, 11.515, 16.5, 14 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 7.5, 14, 0, 0, 0, 0 } },
    { Op::line, { 16.5, 14, 0, 0, 0, 0 } },
    { Op::move, { 14, 14, 0, 0, 0, 0 } },
    { Op::curve, { 14, 16.485, 13.105, 18.5, 12, 18.5 } },
    { Op::curve, { 10.895, 18.5, 10, 16.485, 10, 14 } },
    { Op::curve, { 10, 11.515, 10.895, 9.5, 12, 9.5 } },
    { Op::curve, { 13.105, 9.5, 14, 11.515, 14, 14 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 8.4, 11.3, 0, 0, 0, 0 } },
    { Op::curve, { 10.6, 12.1, 13.4, 12.1, 15.6, 11.3 } },
};

// The two dots sit at 5.15, halfway between the screen's top at 3.5 and the rule at 6.8; the first
// is a circle of radius 0.5, the second a 0.01 line that takes its size from the stroke. The legs
// start on the screen's lower edge at 16 and spread by 0.5 each towards the base line at 20.
constexpr TandrelGlyphOp macOps[] = {
    { Op::move, { 5.2, 3.5, 0, 0, 0, 0 } },
    { Op::line, { 18.8, 3.5, 0, 0, 0, 0 } },
    { Op::curve, { 20.015, 3.5, 21, 4.485, 21, 5.7 } },
    { Op::line, { 21, 13.8, 0, 0, 0, 0 } },
    { Op::curve, { 21, 15.015, 20.015, 16, 18.8, 16 } },
    { Op::line, { 5.2, 16, 0, 0, 0, 0 } },
    { Op::curve, { 3.985, 16, 3, 15.015, 3, 13.8 } },
    { Op::line, { 3, 5.7, 0, 0, 0, 0 } },
    { Op::curve, { 3, 4.485, 3.985, 3.5, 5.2, 3.5 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 3, 6.8, 0, 0, 0, 0 } },
    { Op::line, { 21, 6.8, 0, 0, 0, 0 } },
    { Op::move, { 6.1, 5.15, 0, 0, 0, 0 } },
    { Op::curve, { 6.1, 5.426, 5.876, 5.65, 5.6, 5.65 } },
    { Op::curve, { 5.324, 5.65, 5.1, 5.426, 5.1, 5.15 } },
    { Op::curve, { 5.1, 4.874, 5.324, 4.65, 5.6, 4.65 } },
    { Op::curve, { 5.876, 4.65, 6.1, 4.874, 6.1, 5.15 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 7.4, 5.15, 0, 0, 0, 0 } },
    { Op::line, { 7.41, 5.15, 0, 0, 0, 0 } },
    { Op::move, { 10.5, 9, 0, 0, 0, 0 } },
    { Op::line, { 14.5, 11.8, 0, 0, 0, 0 } },
    { Op::line, { 11.6, 13.6, 0, 0, 0, 0 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 10, 16, 0, 0, 0, 0 } },
    { Op::line, { 9.5, 19.5, 0, 0, 0, 0 } },
    { Op::move, { 14, 16, 0, 0, 0, 0 } },
    { Op::line, { 14.5, 19.5, 0, 0, 0, 0 } },
    { Op::move, { 7.5, 20, 0, 0, 0, 0 } },
    { Op::line, { 16.5, 20, 0, 0, 0, 0 } },
};

// The ring has a radius of 4.5 around (8, 12), and the shaft starts at its rightmost point, 12.5.
// The hole's centre is at x 7, one unit left of the ring's, away from the shaft. The teeth hang
// from the shaft at 17.5 and 20 and are 3 and 2.5 long.
constexpr TandrelGlyphOp keychainOps[] = {
    { Op::move, { 12.5, 12, 0, 0, 0, 0 } },
    { Op::curve, { 12.5, 14.485, 10.485, 16.5, 8, 16.5 } },
    { Op::curve, { 5.515, 16.5, 3.5, 14.485, 3.5, 12 } },
    { Op::curve, { 3.5, 9.515, 5.515, 7.5, 8, 7.5 } },
    { Op::curve, { 10.485, 7.5, 12.5, 9.515, 12.5, 12 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 8.2, 12, 0, 0, 0, 0 } },
    { Op::curve, { 8.2, 12.663, 7.663, 13.2, 7, 13.2 } },
    { Op::curve, { 6.337, 13.2, 5.8, 12.663, 5.8, 12 } },
    { Op::curve, { 5.8, 11.337, 6.337, 10.8, 7, 10.8 } },
    { Op::curve, { 7.663, 10.8, 8.2, 11.337, 8.2, 12 } },
    { Op::close, { 0, 0, 0, 0, 0, 0 } },
    { Op::move, { 12.5, 12, 0, 0, 0, 0 } },
    { Op::line, { 21, 12, 0, 0, 0, 0 } },
    { Op::move, { 17.5, 12, 0, 0, 0, 0 } },
    { Op::line, { 17.5, 15, 0, 0, 0, 0 } },
    { Op::move, { 20, 12, 0, 0, 0, 0 } },
    { Op::line, { 20, 14.5, 0, 0, 0, 0 } },
};

// Indexed by the enum value through indexOf. The spans point at the constant arrays above and own
// nothing.
constexpr std::span<const TandrelGlyphOp> opTables[] = {
    mailOps,
    messagesOps,
    calendarOps,
    contactsOps,
    remindersOps,
    notesOps,
    driveOps,
    photosOps,
    findmyOps,
    homeOps,
    shortcutsOps,
    musicOps,
    tvOps,
    safariOps,
    macOps,
    keychainOps,
};
// Catches a glyph added without its ops, but not two entries in the wrong order.
static_assert(std::size(opTables) == TandrelGlyphInfo::allCases.size());

// The raw name is the key fromRaw searches for, so it must be unique; the title is the text shown
// to people.
struct GlyphEntry {
    const char* raw;
    const char* title;
    std::uint32_t ink;
};

constexpr std::uint32_t ivory = TandrelPalette::tileIvory;

// In the same order as opTables. Notes alone has an ink of its own in place of the shared ivory.
constexpr GlyphEntry entries[] = {
    { "mail", "Mail", ivory },
    { "messages", "Messages", ivory },
    { "calendar", "Calendar", ivory },
    { "contacts", "Contacts", ivory },
    { "reminders", "Reminders", ivory },
    { "notes", "Notes", 0x3A2E00 },
    { "drive", "Drive", ivory },
    { "photos", "Photos", ivory },
    { "findmy", "Find My", ivory },
    { "home", "Home", ivory },
    { "shortcuts", "Shortcuts", ivory },
    { "music", "Music", ivory },
    { "tv", "TV", ivory },
    { "safari", "Safari", ivory },
    { "mac", "Mac", ivory },
    { "keychain", "Keychain", ivory },
};
static_assert(std::size(entries) == TandrelGlyphInfo::allCases.size());

using TandrelGlyphInfo::TileFill;

// A plain two-colour fill: the list of positions stays empty and the last number zero, as the
// other kinds alone set them.
TileFill vertical(std::uint32_t top, std::uint32_t bottom)
{
    return { TileFill::Kind::vertical, { top, bottom }, {}, 0 };
}

// Also indexed by the enum value, so a new glyph needs its fill at the same place here; the
// compile-time checks above count the other two tables. The angular fill ends on the colour it
// began with, so the sweep closes without a seam. The diagonal one gives a position for each of
// its three colours.
const std::vector<TileFill>& tileFills()
{
    // Built at the first call and kept until the process ends, which lets tileFill hand out
    // references.
    static const std::vector<TileFill> fills {
        vertical(0x2FA4FF, 0x0B6CF0),
        vertical(0x5FE07A, 0x13B33A),
        vertical(0xFF6A5E, 0xE5322A),
        vertical(0xA9AFB8, 0x6E7681),
        vertical(0xFFA13D, 0xF2780C),
        vertical(0xFFD95A, 0xF5B800),
        vertical(0x5CC8FF, 0x1C8FE6),
        { TileFill::Kind::angular, { 0xFF9F0A, 0xFFD60A, 0x34C759, 0x32ADE6, 0x5E5CE6, 0xFF2D55, 0xFF9F0A }, {}, 200 },
        vertical(0x52D769, 0x1FA845),
        vertical(0xFFB340, 0xF58A0B),
        { TileFill::Kind::diagonal, { 0x3F6BFF, 0xA43BE0, 0xFF3E7F }, { 0, 0.55, 1 }, 0 },
        vertical(0xFF5A7A, 0xF21F4A),
        vertical(0x2B2B2B, 0x101010),
        vertical(0x43C1FF, 0x1A73E8),
        vertical(0x8A8A8A, 0x505050),
        vertical(0x707070, 0x404040),
    };
    return fills;
}

// The enum's values must therefore count up from zero without gaps.
std::size_t indexOf(TandrelGlyph glyph)
{
    return std::size_t(glyph);
}

} // namespace

namespace TandrelGlyphInfo {

// The comparison is exact: "findmy" gives a glyph, while "FindMy" and the title "Find My" give
// none.
std::optional<TandrelGlyph> fromRaw(const QString& raw)
{
    for (TandrelGlyph glyph : allCases)
        if (raw == QLatin1String(entries[indexOf(glyph)].raw))
            return glyph;
    return std::nullopt;
}

// The way back from fromRaw, which finds the same glyph again from this name.
QString rawValue(TandrelGlyph glyph)
{
    return QString::fromLatin1(entries[indexOf(glyph)].raw);
}

QString title(TandrelGlyph glyph)
{
    return QString::fromLatin1(entries[indexOf(glyph)].title);
}

const TileFill& tileFill(TandrelGlyph glyph)
{
    return tileFills()[indexOf(glyph)];
}

std::uint32_t tileInk(TandrelGlyph glyph)
{
    return entries[indexOf(glyph)].ink;
}

std::span<const TandrelGlyphOp> ops(TandrelGlyph glyph)
{
    return opTables[indexOf(glyph)];
}

} // namespace TandrelGlyphInfo

// The path is centred in the largest square that fits the rectangle, so a glyph keeps its
// proportions in a wide or tall one. It holds the bare outline; stroke width and caps are up to
// whoever paints it, and the 0.01 dots need round caps to be seen as dots.
QPainterPath glyphPath(TandrelGlyph glyph, const QRectF& rect)
{
    QPainterPath path;
    const std::span<const TandrelGlyphOp> ops = TandrelGlyphInfo::ops(glyph);
    if (ops.empty())
        return path;
    const double side = std::min(rect.width(), rect.height());
    const double scale = side / TandrelGlyphInfo::gridSize;
    // A rectangle at (0, 0), 40 wide and 20 high, gives a side of 20 and the centre (20, 10), so
    // the grid's corner lands at (10, 0).
    const QPointF origin(rect.center().x() - side / 2, rect.center().y() - side / 2);
    // Grid coordinates to the rectangle's own: scaled first, then moved by the corner.
    const auto at = [&](double x, double y) { return origin + QPointF(x * scale, y * scale); };
    for (const TandrelGlyphOp& op : ops) {
        // Move and line read the first two numbers; the zeros after them in the tables are filler.
        const auto& n = op.n;
        switch (op.kind) {
        case Op::move:
            path.moveTo(at(n[0], n[1]));
            break;
        case Op::line:
            path.lineTo(at(n[0], n[1]));
            break;
        case Op::curve:
            // Two control points, then the end point; the curve starts wherever the previous op
            // ended.
            path.cubicTo(at(n[0], n[1]), at(n[2], n[3]), at(n[4], n[5]));
            break;
        case Op::close:
            // Draws the line back to the path's start and leaves the current point at (0, 0),
            // outside the glyph's own coordinates. In the tables a close is therefore either the
            // last op or followed by a move.
            path.closeSubpath();
            break;
        }
    }
    return path;
}
