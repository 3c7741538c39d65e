import QtQuick
import QtQuick.Window
import TandrelDesign

// A rule between rows: half a point of the hairline colour, but never less than one device pixel,
// so on a screen of one pixel a point every rule shows, each alike, instead of a blend of half.
Rectangle {
    height: Math.max(0.5, 1 / Screen.devicePixelRatio)
    color: TandrelColor.hairline
    antialiasing: false
}
