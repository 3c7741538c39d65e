import QtQuick

// The soft scroll edge is the platform glass's; here the content stays as it is.
Item {
    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height
}
