#pragma once

#include <QEasingCurve>

#include <array>

// The spacing and corner-radius scales, the animation timings and the fixed sizes, in logical pixels
// and seconds.
namespace TandrelSpace {
inline constexpr double xs = 4;
inline constexpr double s = 8;
inline constexpr double m = 12;
inline constexpr double l = 16;
inline constexpr double xl = 24;
inline constexpr double xxl = 32;
inline constexpr double gutter = 20;
} // namespace TandrelSpace

namespace TandrelRadius {
inline constexpr double small = 12;
inline constexpr double medium = 18;
inline constexpr double card = 24;
inline constexpr double large = 28;
} // namespace TandrelRadius

namespace TandrelMotion {
inline constexpr double quick = 0.12;
inline constexpr double standard = 0.24;
inline constexpr double gentle = 0.42;
inline constexpr double slowest = 0.6;
inline constexpr double calm = 0.3;
inline constexpr double reduced = 0.18;
// How far an appearing view rises into place.
inline constexpr double travel = 12;
// calm is the appear modifier's own and is not among them.
inline constexpr std::array<double, 5> durations{quick, standard, gentle, slowest, reduced};

// The ease-out of every animation preset: the cubic Bézier (0, 0) (0.58, 1) to (1, 1).
QEasingCurve easeOut();
} // namespace TandrelMotion

// An animation preset: how long, in seconds, and along which curve.
struct TandrelAnimation {
    double duration;
    QEasingCurve easing;

    // Ease-out over calm, the appear modifier's.
    static TandrelAnimation tandrel();
    // Ease-out over quick, a row's change of state.
    static TandrelAnimation tandrelQuick();
};

namespace TandrelSize {
inline constexpr double minTapTarget = 44;
inline constexpr double wideButtonHeight = 52;
inline constexpr double buttonHeight = 34;
inline constexpr double iconRow = 34;
inline constexpr double iconCard = 44;
inline constexpr double iconHero = 58;
inline constexpr double readableWidth = 640;
inline constexpr double readableWidthWide = 720;
} // namespace TandrelSize
