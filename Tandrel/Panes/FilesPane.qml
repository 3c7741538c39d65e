import QtQuick
import TandrelWindows

Pane {
    objectName: "FilesPane"
    title: "Files"
}
