import QtQuick

// A scrolling pane form, the body of every pane of the main window.
PaneForm {
    // The pane's items in the window's header row, at the trailing end before Settings.
    property list<Item> toolbar

    scrolls: true
}
