import QtQuick
import TandrelDesign

// The mark and the name side by side, read as the name alone.
Row {
    id: lockup

    property string name
    property real markSize: 40

    spacing: 0.32 * markSize
    Accessible.role: Accessible.StaticText
    Accessible.name: name

    TandrelBrandMark {
        objectName: "mark"
        anchors.verticalCenter: parent.verticalCenter
        size: lockup.markSize
    }
    TandrelWordmark {
        objectName: "wordmark"
        anchors.verticalCenter: parent.verticalCenter
        name: lockup.name
        size: 0.66 * lockup.markSize
        Accessible.ignored: true
    }
}
