/*
 * Builds one ease-out curve and pairs it with two of the header's durations, so the two presets
 * differ in time alone.
 */
#include "TandrelDesign/TandrelTokens.h"

#include <QPointF>

QEasingCurve TandrelMotion::easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

TandrelAnimation TandrelAnimation::tandrel()
{
    return {TandrelMotion::calm, TandrelMotion::easeOut()};
}

TandrelAnimation TandrelAnimation::tandrelQuick()
{
    return {TandrelMotion::quick, TandrelMotion::easeOut()};
}
