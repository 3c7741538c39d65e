import QtQuick

// A scrolling pane form, the body of every pane of the main window.
PaneForm {
    scrolls: true
}
