/*
 * Copies the numeric design tokens from their C++ namespaces into QObject fields so that QML can
 * read them by name. Each field is filled by its initializer when the singleton is constructed and
 * exposed through a CONSTANT MEMBER property, which has no setter and no change signal. Spaces,
 * radii and sizes pass through unchanged, while the motion durations are converted to whole
 * milliseconds. A new token needs both a field and a matching Q_PROPERTY to reach QML.
 */
#pragma once

#include "TandrelDesign/TandrelTokens.h"

#include <QObject>
#include <QVariantList>

#include <QtQml/qqmlregistration.h>

// The numeric tokens for QML, each namespace a singleton of its own name.

class TandrelSpaceQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TandrelSpace)
    QML_SINGLETON
    Q_PROPERTY(double xs MEMBER xs CONSTANT)
    Q_PROPERTY(double s MEMBER s CONSTANT)
    Q_PROPERTY(double m MEMBER m CONSTANT)
    Q_PROPERTY(double l MEMBER l CONSTANT)
    Q_PROPERTY(double xl MEMBER xl CONSTANT)
    Q_PROPERTY(double xxl MEMBER xxl CONSTANT)
    Q_PROPERTY(double gutter MEMBER gutter CONSTANT)

public:
    // These fields are public, but CONSTANT promises that they keep their first value: assigning
    // to one later from C++ would not update QML bindings that have already read it.
    double xs = TandrelSpace::xs;
    double s = TandrelSpace::s;
    double m = TandrelSpace::m;
    double l = TandrelSpace::l;
    double xl = TandrelSpace::xl;
    double xxl = TandrelSpace::xxl;
    double gutter = TandrelSpace::gutter;
};

// The class name ends in Qml because TandrelRadius already names the namespace it reads; QML still
// sees the plain name.
class TandrelRadiusQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TandrelRadius)
    QML_SINGLETON
    Q_PROPERTY(double small MEMBER small CONSTANT)
    Q_PROPERTY(double medium MEMBER medium CONSTANT)
    Q_PROPERTY(double card MEMBER card CONSTANT)
    Q_PROPERTY(double large MEMBER large CONSTANT)

public:
    double small = TandrelRadius::small;
    double medium = TandrelRadius::medium;
    double card = TandrelRadius::card;
    double large = TandrelRadius::large;
};

// Durations in milliseconds, as QML animations take them; easeOut is the bezierCurve of an
// Easing.BezierSpline.
class TandrelMotionQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TandrelMotion)
    QML_SINGLETON
    Q_PROPERTY(int quick MEMBER quick CONSTANT)
    Q_PROPERTY(int standard MEMBER standard CONSTANT)
    Q_PROPERTY(int gentle MEMBER gentle CONSTANT)
    Q_PROPERTY(int slowest MEMBER slowest CONSTANT)
    Q_PROPERTY(int calm MEMBER calm CONSTANT)
    Q_PROPERTY(int reduced MEMBER reduced CONSTANT)
    Q_PROPERTY(double travel MEMBER travel CONSTANT)
    Q_PROPERTY(QVariantList easeOut MEMBER easeOut CONSTANT)

public:
    // The C++ tokens are in seconds. Rounding instead of truncating keeps a product that lands
    // just under a whole number, such as 249.99999, at 250 and not 249.
    int quick = qRound(TandrelMotion::quick * 1000);
    int standard = qRound(TandrelMotion::standard * 1000);
    int gentle = qRound(TandrelMotion::gentle * 1000);
    int slowest = qRound(TandrelMotion::slowest * 1000);
    int calm = qRound(TandrelMotion::calm * 1000);
    int reduced = qRound(TandrelMotion::reduced * 1000);
    // Not a duration, so it is not scaled by 1000.
    double travel = TandrelMotion::travel;
    // Three x, y pairs: the control points (0, 0) and (0.58, 1), then the end point (1, 1). The
    // start at (0, 0) is implied, and Qt expects the last segment of the curve to end at (1, 1).
    QVariantList easeOut{0.0, 0.0, 0.58, 1.0, 1.0, 1.0};
};

// Sizes are copied as they are, as with the spaces and radii.
class TandrelSizeQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TandrelSize)
    QML_SINGLETON
    Q_PROPERTY(double minTapTarget MEMBER minTapTarget CONSTANT)
    Q_PROPERTY(double wideButtonHeight MEMBER wideButtonHeight CONSTANT)
    Q_PROPERTY(double buttonHeight MEMBER buttonHeight CONSTANT)
    Q_PROPERTY(double iconRow MEMBER iconRow CONSTANT)
    Q_PROPERTY(double iconCard MEMBER iconCard CONSTANT)
    Q_PROPERTY(double iconHero MEMBER iconHero CONSTANT)
    Q_PROPERTY(double readableWidth MEMBER readableWidth CONSTANT)
    Q_PROPERTY(double readableWidthWide MEMBER readableWidthWide CONSTANT)

public:
    double minTapTarget = TandrelSize::minTapTarget;
    double wideButtonHeight = TandrelSize::wideButtonHeight;
    double buttonHeight = TandrelSize::buttonHeight;
    double iconRow = TandrelSize::iconRow;
    double iconCard = TandrelSize::iconCard;
    double iconHero = TandrelSize::iconHero;
    double readableWidth = TandrelSize::readableWidth;
    double readableWidthWide = TandrelSize::readableWidthWide;
};
