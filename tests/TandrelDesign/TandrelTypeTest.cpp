/*
 * Pins the values of the type roles and motion presets, and the lookups that turn names into
 * roles, faces and text styles. The expected numbers are written out here a second time, so a
 * change to a design value has to be made in both places. Roles are compared as whole values,
 * which is why one test also checks that their comparison notices single fields.
 */
#include "TandrelDesign/TandrelType.h"

#include "TandrelDesign/TandrelFont.h"
#include "TandrelDesign/TandrelTokens.h"

#include <QPointF>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Face = TandrelTypeRole::Face;
using TandrelFont::TextStyle;

TEST(TandrelType, RolesHoldTheirTable)
{
    struct Row {
        const TandrelTypeRole& role;
        const char* name;
        double size;
        Face face;
        double leading;
        double tracking;
    };
    // The first nine rows must stay in the order of TandrelType::scale, because the loop below
    // compares the two by index. The button role comes last since it is not part of the scale.
    const Row rows[] = {
        {TandrelType::eyebrow, "eyebrow", 12, Face::label, 1.4, 1.44},
        {TandrelType::caption, "caption", 12, Face::text, 1.3, 0},
        {TandrelType::footnote, "footnote", 13, Face::text, 1.35, 0},
        {TandrelType::callout, "callout", 16, Face::text, 1.4, 0},
        {TandrelType::body, "body", 17, Face::text, 1.45, 0},
        {TandrelType::headline, "headline", 21, Face::display, 1.22, 0},
        {TandrelType::title, "title", 28, Face::display, 1.22, 0},
        {TandrelType::largeTitle, "largeTitle", 34, Face::display, 1.16, 0},
        {TandrelType::hero, "hero", 44, Face::display, 1.16, 0},
        {TandrelType::button, "button", 17, Face::text, 1.2, 0.4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.role, (TandrelTypeRole{row.name, row.size, row.face, row.leading, row.tracking}));
    }
    // The assertion stops the test on a wrong size, so the loop can't read past the ten rows.
    ASSERT_EQ(TandrelType::scale.size(), 9u);
    for (size_t i = 0; i < TandrelType::scale.size(); ++i)
        EXPECT_EQ(TandrelType::scale[i], rows[i].role);
    EXPECT_EQ(TandrelMotion::durations, (std::array<double, 5>{0.12, 0.24, 0.42, 0.6, 0.18}));
}

TEST(TandrelType, RolesCompareEveryField)
{
    TandrelTypeRole tracked = TandrelType::body;
    tracked.tracking = 0.5;
    EXPECT_NE(tracked, TandrelType::body);
    TandrelTypeRole undefined = TandrelType::body;
    // NaN is unequal to itself, so a role holding one must differ even from itself. A comparison
    // that took a shortcut for the same object would fail here.
    undefined.leading = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(undefined, undefined);
}

TEST(TandrelType, FacesReadAndWriteTheirRawNames)
{
    for (Face face : {Face::display, Face::text, Face::label, Face::mono})
        EXPECT_EQ(TandrelTypeRole::faceFromRaw(TandrelTypeRole::toRaw(face)), face);
    EXPECT_EQ(TandrelTypeRole::toRaw(Face::mono), "mono");
    // Raw names are case sensitive: "display" is a face, "Display" gives none.
    EXPECT_FALSE(TandrelTypeRole::faceFromRaw("Display"));
}

TEST(TandrelType, ARoleScalesWithTheStyleOfItsName)
{
    struct Row {
        const char* name;
        TextStyle style;
    };
    // A role's name is not always that of its style: "headline" scales as title3 and "hero" as
    // largeTitle. A name without a style of its own, such as "button" or the made-up "sidebar",
    // falls back to largeTitle.
    const Row rows[] = {
        {"eyebrow", TextStyle::caption}, {"caption", TextStyle::caption},   {"footnote", TextStyle::footnote},
        {"callout", TextStyle::callout}, {"body", TextStyle::body},         {"headline", TextStyle::title3},
        {"title", TextStyle::title},     {"largeTitle", TextStyle::largeTitle}, {"hero", TextStyle::largeTitle},
        {"button", TextStyle::largeTitle}, {"sidebar", TextStyle::largeTitle},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each role gets the same size, face and leading, so nothing but the name can decide the
        // style.
        EXPECT_EQ(TandrelFont::roleStyle({row.name, 12, Face::text, 1, 0}), row.style);
    }
}

TEST(TandrelType, RolesAreFoundByName)
{
    EXPECT_EQ(TandrelType::named("button"), TandrelType::button);
    EXPECT_EQ(TandrelType::named("hero"), TandrelType::hero);
    // The lookup is exact, and an unknown or empty name gives no role instead of a default one.
    EXPECT_FALSE(TandrelType::named("Hero"));
    EXPECT_FALSE(TandrelType::named(""));
}

TEST(TandrelType, EaseOutIsTheCubicBezierOfThePresets)
{
    const QEasingCurve curve = TandrelMotion::easeOut();
    EXPECT_EQ(curve.type(), QEasingCurve::BezierSpline);
    // The spline lists two control points and the end point, leaving out the start at (0, 0). The
    // first control point lies on the start, and the second at (0.58, 1) slows the curve towards
    // its end.
    EXPECT_EQ(curve.toCubicSpline(), (QList<QPointF>{{0, 0}, {0.58, 1}, {1, 1}}));
    // An ease-out is past half its way at half its time. A linear curve would give exactly 0.5 and
    // fail.
    EXPECT_GT(curve.valueForProgress(0.5), 0.5);
    EXPECT_EQ(TandrelAnimation::tandrel().duration, TandrelMotion::calm);
    EXPECT_EQ(TandrelAnimation::tandrel().easing, curve);
    EXPECT_EQ(TandrelAnimation::tandrelQuick().duration, TandrelMotion::quick);
    EXPECT_EQ(TandrelAnimation::tandrelQuick().easing, curve);
}

} // namespace
