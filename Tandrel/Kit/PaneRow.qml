import QtQuick
import QtQuick.Layouts
import TandrelDesign

// A labelled row of a pane form: the label's lines at the leading edge (the first in the text
// colour, the others as 12-point secondary lines that wrap), then the row's control.
Item {
    id: paneRow

    property list<string> lines
    default property alias control: controlHolder.data

    implicitWidth: layout.implicitWidth
    implicitHeight: layout.implicitHeight

    RowLayout {
        id: layout
        anchors.fill: parent
        spacing: 12

        Column {
            objectName: "label"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            Repeater {
                model: paneRow.lines

                delegate: Text {
                    required property int index
                    required property string modelData

                    objectName: "line" + index
                    width: parent.width
                    text: modelData
                    textFormat: Text.PlainText
                    color: index === 0 ? TandrelColor.text : TandrelColor.secondaryText
                    font: index === 0 ? TandrelFont.text(13) : TandrelFont.text(12)
                    wrapMode: index === 0 ? Text.NoWrap : Text.Wrap
                    elide: index === 0 ? Text.ElideRight : Text.ElideNone
                }
            }
        }
        Item {
            Layout.minimumWidth: 12
        }
        Item {
            id: controlHolder
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
