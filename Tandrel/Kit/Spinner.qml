import QtQuick
import TandrelDesign

// A small spinning progress indicator: eight spokes fading round the circle, turning while it runs.
// Plain rectangles, so the software renderer draws it as well as the others.
Item {
    id: spinner

    property bool running: true
    property color color: TandrelColor.secondaryText

    implicitWidth: 18
    implicitHeight: 18
    Accessible.role: Accessible.Animation
    Accessible.name: "In progress"

    Item {
        id: wheel
        objectName: "spinnerWheel"
        anchors.fill: parent

        Repeater {
            model: 8

            delegate: Rectangle {
                id: spoke

                required property int index

                x: (wheel.width - width) / 2
                width: Math.max(1.5, wheel.width * 0.12)
                height: wheel.height * 0.3
                radius: width / 2
                antialiasing: true
                color: spinner.color
                opacity: 1 - index * 0.11
                transform: Rotation {
                    origin.x: spoke.width / 2
                    origin.y: wheel.height / 2
                    angle: -45 * spoke.index
                }
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: spinner.running && spinner.visible
        }
    }
}
