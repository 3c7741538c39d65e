/*
 * Follows the glyphs from their names through their drawing tables to the painted tiles. Each
 * table is a list of move, line, curve and close operations on a 24-unit grid, which glyphPath()
 * scales and centres in a rectangle. The first tests check names, tables and path directly in C++,
 * and the later ones load icons and tiles in a QuickScene and read their properties or pixels. The
 * raw value ties the two together, since QML names a glyph by it.
 */
#include "TandrelDesign/Glyphs/TandrelGlyph.h"

#include "QuickScene.h"

#include <QtMath>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Kind = TandrelGlyphOp::Kind;

TEST(TandrelGlyph, CasesAreInOrderAndOnlyRawValuesNameThem)
{
    const char* raws[] = { "mail", "messages", "calendar", "contacts", "reminders", "notes", "drive", "photos",
        "findmy", "home", "shortcuts", "music", "tv", "safari", "mac", "keychain" };
    // Asserted rather than expected, because the loop uses one index for both lists. The order
    // matters as well as the content.
    ASSERT_EQ(std::size(raws), TandrelGlyphInfo::allCases.size());
    for (std::size_t i = 0; i < std::size(raws); ++i) {
        EXPECT_EQ(TandrelGlyphInfo::rawValue(TandrelGlyphInfo::allCases[i]), QLatin1String(raws[i]));
        EXPECT_EQ(TandrelGlyphInfo::fromRaw(QLatin1String(raws[i])), TandrelGlyphInfo::allCases[i]);
    }
    // Lookup is exact: neither a capitalised raw value nor a display title is accepted, and an
    // unknown name gives no value instead of a default glyph.
    EXPECT_EQ(TandrelGlyphInfo::fromRaw("Mail"), std::nullopt);
    EXPECT_EQ(TandrelGlyphInfo::fromRaw("Find My"), std::nullopt);
    EXPECT_EQ(TandrelGlyphInfo::fromRaw("findmy"), TandrelGlyph::findmy);
    EXPECT_EQ(TandrelGlyphInfo::title(TandrelGlyph::findmy), "Find My");
    EXPECT_EQ(TandrelGlyphInfo::title(TandrelGlyph::tv), "TV");
}

TEST(TandrelGlyph, EachTableHasItsOpCountsWithinTheGrid)
{
    struct Counts {
        TandrelGlyph glyph;
        int move, line, curve, close;
    };
    const Counts table[] = {
        { TandrelGlyph::mail, 4, 6, 8, 2 },
        { TandrelGlyph::messages, 4, 9, 8, 2 },
        { TandrelGlyph::calendar, 7, 9, 8, 2 },
        { TandrelGlyph::contacts, 6, 6, 14, 3 },
        { TandrelGlyph::reminders, 6, 5, 8, 2 },
        { TandrelGlyph::notes, 5, 9, 8, 2 },
        { TandrelGlyph::drive, 3, 6, 8, 2 },
        { TandrelGlyph::photos, 4, 10, 9, 2 },
        { TandrelGlyph::findmy, 3, 0, 12, 2 },
        { TandrelGlyph::home, 4, 6, 6, 1 },
        { TandrelGlyph::shortcuts, 10, 9, 4, 1 },
        { TandrelGlyph::music, 3, 1, 10, 2 },
        { TandrelGlyph::tv, 4, 8, 8, 3 },
        { TandrelGlyph::safari, 7, 7, 13, 3 },
        { TandrelGlyph::mac, 8, 11, 8, 3 },
        { TandrelGlyph::keychain, 5, 3, 8, 2 },
    };
    for (const Counts& want : table) {
        const QString name = TandrelGlyphInfo::rawValue(want.glyph);
        SCOPED_TRACE(qPrintable(name));
        int counts[4] = {};
        const auto ops = TandrelGlyphInfo::ops(want.glyph);
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops.front().kind, Kind::move) << "a table starts a subpath before it draws";
        for (const TandrelGlyphOp& op : ops) {
            // Uses the kind as an index, so move, line, curve and close have to keep the values 0
            // to 3 in that order.
            ++counts[int(op.kind)];
            // A curve uses six numbers, two control points and an end point; a move or line uses
            // two, and a close none. Unused slots must be zero.
            const int used = op.kind == Kind::curve ? 6 : op.kind == Kind::close ? 0 : 2;
            for (int i = 0; i < 6; ++i) {
                if (i < used) {
                    // Control points are held to the same bounds as end points. A cubic curve
                    // stays within the hull of its points, so the drawn outline keeps to them too.
                    EXPECT_GE(op.n[i], 3.0);
                    EXPECT_LE(op.n[i], 21.8);
                } else {
                    EXPECT_EQ(op.n[i], 0.0);
                }
            }
        }
        EXPECT_EQ(counts[0], want.move);
        EXPECT_EQ(counts[1], want.line);
        EXPECT_EQ(counts[2], want.curve);
        EXPECT_EQ(counts[3], want.close);
    }
}

TEST(TandrelGlyph, MailIsAsPrintedAndTablesAreNeverRebuilt)
{
    // A rounded rectangle from 3 to 21 across and 5.5 to 18.5 down, two separate flap strokes, and
    // a small circle of radius 0.8 around (12, 13.3). The corners have radius 2.5; their control
    // points lie 1.381 along, about 0.552 of the radius, the usual factor for a quarter circle.
    const TandrelGlyphOp mail[] = {
        { Kind::move, { 5.5, 5.5, 0, 0, 0, 0 } },
        { Kind::line, { 18.5, 5.5, 0, 0, 0, 0 } },
        { Kind::curve, { 19.881, 5.5, 21, 6.619, 21, 8 } },
        { Kind::line, { 21, 16, 0, 0, 0, 0 } },
        { Kind::curve, { 21, 17.381, 19.881, 18.5, 18.5, 18.5 } },
        { Kind::line, { 5.5, 18.5, 0, 0, 0, 0 } },
        { Kind::curve, { 4.119, 18.5, 3, 17.381, 3, 16 } },
        { Kind::line, { 3, 8, 0, 0, 0, 0 } },
        { Kind::curve, { 3, 6.619, 4.119, 5.5, 5.5, 5.5 } },
        { Kind::close, { 0, 0, 0, 0, 0, 0 } },
        { Kind::move, { 5, 8.4, 0, 0, 0, 0 } },
        { Kind::line, { 10.1, 12.1, 0, 0, 0, 0 } },
        { Kind::move, { 19, 8.4, 0, 0, 0, 0 } },
        { Kind::line, { 13.9, 12.1, 0, 0, 0, 0 } },
        { Kind::move, { 12.8, 13.3, 0, 0, 0, 0 } },
        { Kind::curve, { 12.8, 13.742, 12.442, 14.1, 12, 14.1 } },
        { Kind::curve, { 11.558, 14.1, 11.2, 13.742, 11.2, 13.3 } },
        { Kind::curve, { 11.2, 12.858, 11.558, 12.5, 12, 12.5 } },
        { Kind::curve, { 12.442, 12.5, 12.8, 12.858, 12.8, 13.3 } },
        { Kind::close, { 0, 0, 0, 0, 0, 0 } },
    };
    const auto ops = TandrelGlyphInfo::ops(TandrelGlyph::mail);
    ASSERT_EQ(ops.size(), std::size(mail));
    for (std::size_t i = 0; i < ops.size(); ++i)
        EXPECT_EQ(ops[i], mail[i]) << "op " << i + 1;
    // Equal addresses mean that both calls view one stored table rather than a copy made for each
    // call.
    for (TandrelGlyph glyph : TandrelGlyphInfo::allCases)
        EXPECT_EQ(TandrelGlyphInfo::ops(glyph).data(), TandrelGlyphInfo::ops(glyph).data());
}

TEST(TandrelGlyph, ThePathScalesToTheShorterSideAndCentres)
{
    // The shorter side is 24, so the scale is 1 and the spare width of 24 is split in two. The
    // first point moves from 5.5 to 12 + 5.5 = 17.5, and the edges from 3 and 21 to 15 and 33.
    const QPainterPath wide = glyphPath(TandrelGlyph::mail, QRectF(0, 0, 48, 24));
    ASSERT_GT(wide.elementCount(), 0);
    EXPECT_DOUBLE_EQ(wide.elementAt(0).x, 17.5);
    EXPECT_DOUBLE_EQ(wide.elementAt(0).y, 5.5);
    EXPECT_DOUBLE_EQ(wide.boundingRect().left(), 15.0);
    EXPECT_DOUBLE_EQ(wide.boundingRect().right(), 33.0);

    // Here the width is the shorter side and the scale is 2, so 5.5 becomes 11. The spare height
    // of 48 puts 24 above the glyph, and the rectangle's own left edge of 10 is added to x.
    const QPainterPath tall = glyphPath(TandrelGlyph::mail, QRectF(10, 0, 48, 96));
    EXPECT_DOUBLE_EQ(tall.elementAt(0).x, 10 + 11.0);
    EXPECT_DOUBLE_EQ(tall.elementAt(0).y, 24 + 11.0);
}

TEST(TandrelGlyph, IconsStrokeInProportionAndTilesInkTheirGlyph)
{
    // The repeater names each tile after its glyph's raw value, which is how the loop below finds
    // it.
    QuickScene scene(R"(Row {
        TandrelGlyphIcon { objectName: "small"; glyph: "mail"; size: 24 }
        TandrelGlyphIcon { objectName: "large"; glyph: "mail"; size: 48 }
        Repeater { model: TandrelGlyph.allCases; TandrelGlyphTile { objectName: modelData; glyph: modelData } }
    })",
        40, 40);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    EXPECT_DOUBLE_EQ(scene.item("small")->property("lineWidth").toDouble(), 1.8);
    EXPECT_DOUBLE_EQ(scene.item("large")->property("lineWidth").toDouble(), 3.6);
    EXPECT_EQ(scene.item("large")->width(), 48);
    for (TandrelGlyph glyph : TandrelGlyphInfo::allCases) {
        const QString name = TandrelGlyphInfo::rawValue(glyph);
        // Notes is the one glyph with dark ink; the others share a light one.
        const std::uint32_t ink = glyph == TandrelGlyph::notes ? 0x3A2E00 : 0xFCF9F5;
        EXPECT_EQ(TandrelGlyphInfo::tileInk(glyph), ink) << qPrintable(name);
        QQuickItem* tile = scene.item(name);
        ASSERT_TRUE(tile) << qPrintable(name);
        QQuickItem* icon = QuickScene::item(tile, "icon");
        // The mask drops the alpha byte that rgb() carries on top, leaving the 24 colour bits to
        // compare.
        EXPECT_EQ(icon->property("color").value<QColor>().rgb() & 0xFFFFFF, ink) << qPrintable(name);
        EXPECT_DOUBLE_EQ(icon->width(), 36) << qPrintable(name);
    }
}

// A point of the photos tile at an angle clockwise from twelve o'clock, near its edge.
QPoint onPhotosTile(double degrees)
{
    // The circle has radius 84 around (100, 100), the centre of a tile of size 200. The cosine is
    // subtracted because y grows downwards: 0 degrees is straight up and 90 degrees gives (184,
    // 100).
    const double radians = qDegreesToRadians(degrees);
    return QPoint(int(std::lround(100 + 84 * std::sin(radians))), int(std::lround(100 - 84 * std::cos(radians))));
}

TEST(TandrelGlyph, ThePhotosTileTurnsClockwiseFromItsSeam)
{
    QuickScene scene("TandrelGlyphTile { glyph: \"photos\"; size: 200 }", 200, 200);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    const QImage grab = scene.grab();
    // A sixth of the turn past the seam is the yellow; the wrong way round it would be the pink.
    const QPoint yellow = onPhotosTile(260);
    EXPECT_LE(channelDistance(rgbAt(grab, yellow.x(), yellow.y()), 0xFFD60A), 4);
    // One degree to either side of the seam must show the same colour, so the gradient has to end
    // on the colour it starts with.
    for (double side : { 199.0, 201.0 }) {
        const QPoint seam = onPhotosTile(side);
        EXPECT_LE(channelDistance(rgbAt(grab, seam.x(), seam.y()), 0xFF9F0A), 4) << side;
    }
}

TEST(TandrelGlyph, OnlyALabelledTileIsAccessible)
{
    // Accessible is an attached property, which cannot be read from the tile by a plain property
    // name. The root therefore binds the values to ordinary properties that the test can read.
    QuickScene scene(R"(Item {
        property bool plainHidden: plain.Accessible.ignored
        property bool labelledHidden: labelled.Accessible.ignored
        property string labelledName: labelled.Accessible.name
        TandrelGlyphTile { id: plain; glyph: "mail" }
        TandrelGlyphTile { id: labelled; glyph: "mail"; label: "Your mail" }
    })",
        10, 10);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    // Without a label the tile is decoration and stays hidden from assistive technology; a label
    // both exposes it and becomes its name.
    EXPECT_TRUE(scene.root()->property("plainHidden").toBool());
    EXPECT_FALSE(scene.root()->property("labelledHidden").toBool());
    EXPECT_EQ(scene.root()->property("labelledName").toString(), "Your mail");
}

} // namespace
