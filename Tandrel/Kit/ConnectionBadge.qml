import QtQuick
import TandrelDesign
import TandrelWindows

// The bridge's state (BridgeGlue.State as a number) as a pill. The item's own `state` names its
// QML states, so the bridge's goes by another name.
TandrelStatusPill {
    id: pill

    property int bridgeState: 0

    text: badge.word
    tone: badge.tone

    ConnectionBadgeModel {
        id: badge
        state: pill.bridgeState
    }
}
