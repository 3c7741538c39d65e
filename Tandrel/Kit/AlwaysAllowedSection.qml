import QtQuick
import QtQml.Models
import TandrelDesign
import TandrelWindows

// The "Always allowed" section of a pane: one row a decision whose kind starts with one of the
// pane's prefixes, each with "Remove"; left out while there is none. Removing bumps the owning
// pane's `refresh`, which the list follows, so the list is read again.
PaneSection {
    id: section

    // The owning pane, keeping `property int refresh`.
    required property Item pane
    property list<string> prefixes

    header: "Always allowed"
    visible: section.list.items.length > 0

    readonly property AlwaysAllowedList list: AlwaysAllowedList {
        environment: AppEnvironment
        prefixes: section.prefixes
        refresh: section.pane.refresh
    }
    readonly property Instantiator rowsOfList: Instantiator {
        model: section.list.items
        delegate: PaneRow {
            required property var modelData

            objectName: "allowedRow"
            lines: [modelData.label]

            TandrelSecondaryButtonStyle {
                objectName: "removeButton"
                text: "Remove"
                Accessible.description: modelData.label
                onClicked: {
                    section.list.stop(modelData.id);
                    // After this handler: the row goes when the list is read again.
                    const pane = section.pane;
                    Qt.callLater(() => pane.refresh += 1);
                }
            }
        }
        onObjectAdded: section.rows = section.collect()
        onObjectRemoved: section.rows = section.collect()
    }

    function collect() {
        const rows = [];
        for (let i = 0; i < section.rowsOfList.count; ++i) {
            const row = section.rowsOfList.objectAt(i);
            if (row)
                rows.push(row);
        }
        return rows;
    }
}
