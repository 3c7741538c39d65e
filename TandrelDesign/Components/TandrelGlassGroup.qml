import QtQuick

// Glass shapes near each other blend only under the platform's glass; here the group is its content.
Item {
    property real spacing: 0

    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height
}
