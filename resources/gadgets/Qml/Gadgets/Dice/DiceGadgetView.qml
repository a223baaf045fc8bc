import QtQuick 2.15
import ".."

GadgetView {
    id: root
    DiceContent {
        objectName: "main"
        owner: root.$owner
    }
}
