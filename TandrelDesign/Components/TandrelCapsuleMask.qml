import QtQuick

// The hit area of a capsule as wide and high as its item: the corners of the frame take no press.
QtObject {
    property Item item

    function contains(point: point): bool {
        const r = item.height / 2
        const nearest = Math.max(r, Math.min(item.width - r, point.x))
        const dx = point.x - nearest
        const dy = point.y - r
        return point.x >= 0 && point.x <= item.width && dx * dx + dy * dy <= r * r
    }
}
