import QtQuick
import TandrelDesign

// Its content fades in and rises into place once, when it comes on screen: after the delay (in
// seconds) over the calm duration, or, when the person asks for reduced motion, at once over the
// reduced duration and without moving.
Item {
    id: appear

    property real delay: 0
    readonly property bool reduced: Appearance.reduceMotion
    default property alias content: body.data

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height

    Item {
        id: body
        objectName: "appearing"
        width: appear.width
        height: appear.height
        opacity: 0
        y: appear.reduced ? 0 : TandrelMotion.travel
    }
    SequentialAnimation {
        id: entrance
        PauseAnimation {
            duration: appear.reduced ? 0 : appear.delay * 1000
        }
        ParallelAnimation {
            NumberAnimation {
                target: body
                property: "opacity"
                to: 1
                duration: appear.reduced ? TandrelMotion.reduced : TandrelMotion.calm
                easing.type: Easing.BezierSpline
                easing.bezierCurve: TandrelMotion.easeOut
            }
            NumberAnimation {
                target: body
                property: "y"
                to: 0
                duration: appear.reduced ? 0 : TandrelMotion.calm
                easing.type: Easing.BezierSpline
                easing.bezierCurve: TandrelMotion.easeOut
            }
        }
    }
    Component.onCompleted: entrance.start()
}
