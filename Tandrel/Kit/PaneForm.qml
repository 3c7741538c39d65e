import QtQuick
import TandrelDesign

// A pane's column of titled sections: a header when both title and subtitle are given, then the
// sections, at most 720 wide and centred, scrolling when asked to.
Item {
    id: form

    property string title
    property string subtitle
    property bool scrolls: true
    default property alias content: stack.data
    readonly property bool hasHeader: title !== "" && subtitle !== ""

    implicitWidth: 720
    implicitHeight: stack.implicitHeight

    Flickable {
        id: scroller
        objectName: "paneScroller"
        anchors.fill: parent
        interactive: form.scrolls
        clip: form.scrolls
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: stack.implicitHeight

        Column {
            id: stack
            objectName: "paneColumn"
            x: Math.max(0, (scroller.width - width) / 2)
            width: Math.min(720, scroller.width)
            leftPadding: 32
            rightPadding: 32
            topPadding: 8
            bottomPadding: 32
            spacing: 24

            Loader {
                active: form.hasHeader
                visible: form.hasHeader
                width: stack.width - stack.leftPadding - stack.rightPadding
                sourceComponent: PaneHeader {
                    title: form.title
                    subtitle: form.subtitle
                }
            }
        }
    }
    TandrelEdgeFade {
        visible: form.scrolls
    }
}
