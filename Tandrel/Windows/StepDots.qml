import QtQuick
import TandrelDesign

// Where the flow stands: one capsule a step, the current one long and in the accent, read as
// "Step 2 of 3".
Row {
    id: dots

    property int count: 3
    property int current: 0

    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: "Step " + (current + 1) + " of " + count

    Repeater {
        model: dots.count

        delegate: TandrelShape {
            required property int index

            objectName: "dot" + index
            anchors.verticalCenter: parent.verticalCenter
            width: index === dots.current ? 22 : 8
            height: 4
            radius: 2
            fillColor: index === dots.current ? TandrelColor.accent : TandrelColor.hairline
            Accessible.ignored: true
        }
    }
}
