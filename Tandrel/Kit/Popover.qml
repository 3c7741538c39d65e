import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign

// A popover hanging below the item it belongs to (its parent), 320 wide at most and never wider
// than its window allows, pushed back inside the window where the item sits near an edge. It takes
// the keyboard while open, so Escape closes it.
Popup {
    id: popover

    y: parent ? parent.height + 4 : 0
    x: parent ? Math.round((parent.width - width) / 2) : 0
    width: Math.min(320, parent && parent.Window.window ? parent.Window.window.width - 2 * margins : 320)
    margins: 12
    padding: 16
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    background: SheetSurface {}
}
