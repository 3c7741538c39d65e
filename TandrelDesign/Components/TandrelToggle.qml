import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign

// A switch of the design's own drawing, in a tint while on.
Switch {
    id: toggle

    property color tint: TandrelColor.ok

    implicitWidth: 38
    implicitHeight: 22
    padding: 0
    spacing: 0
    contentItem: Item {}
    indicator: TandrelShape {
        implicitWidth: 38
        implicitHeight: 22
        x: toggle.leftPadding
        y: (toggle.height - height) / 2
        radius: height / 2
        fillColor: toggle.checked ? toggle.tint : TandrelColor.surfaceRaised
        strokeWidth: 1
        strokeColor: TandrelColor.hairline

        TandrelShape {
            x: toggle.checked ? parent.width - width - 2 : 2
            y: 2
            width: 18
            height: 18
            radius: 9
            fillColor: "white"
        }
    }
}
