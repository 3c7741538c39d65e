pragma Singleton
import QtQuick

// The states of a place an agent can reach, as plain objects of a kind and its payload, so that
// rows and callers can build and compare them.
QtObject {
    readonly property var off: ({ kind: "off" })

    function connected(detail) {
        return { kind: "connected", detail: detail === undefined ? null : detail }
    }
    function needsApp(device) {
        return { kind: "needsApp", device: device }
    }
    function needsAttention(text) {
        return { kind: "needsAttention", text: text }
    }
    // The same kind with the same payload.
    function equal(a, b) {
        return a.kind === b.kind && a.detail === b.detail && a.device === b.device && a.text === b.text
    }
}
