import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign

// A pane's column of titled sections: a header when both title and subtitle are given, then the
// sections, at most 720 wide and centred, scrolling when asked to: with a scroll bar while the
// sections are taller than the pane, and by the keys a key the focused control leaves unused
// reaches (arrows, Page Up and Down, Home and End, Space).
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
        focus: form.scrolls
        ScrollBar.vertical: ScrollBar {
            objectName: "paneScrollBar"
            policy: ScrollBar.AsNeeded
            visible: form.scrolls && scroller.contentHeight > scroller.height
        }

        function scrollTo(y) {
            contentY = Math.max(0, Math.min(contentHeight - height, y));
        }

        Keys.enabled: form.scrolls
        Keys.onPressed: event => {
            const line = 40;
            const page = Math.max(line, height - line);
            switch (event.key) {
            case Qt.Key_Down:
                scrollTo(contentY + line);
                break;
            case Qt.Key_Up:
                scrollTo(contentY - line);
                break;
            case Qt.Key_PageDown:
            case Qt.Key_Space:
                scrollTo(contentY + page);
                break;
            case Qt.Key_PageUp:
                scrollTo(contentY - page);
                break;
            case Qt.Key_Home:
                scrollTo(0);
                break;
            case Qt.Key_End:
                scrollTo(contentHeight);
                break;
            default:
                return;
            }
            event.accepted = true;
        }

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
