import QtQuick 2.12

// The anchor of the group-switch benchmark: a list model with nothing around it.
Item {
    width: 270
    height: 261
    ListModel { id: bare }

    function clearRows() { bare.clear() }
    function appendRow(id, type, name, message, identity) {
        bare.append({ "id": id, "type": type, "name": name, "message": message, "identity": identity })
    }
    function rowCount() { return bare.count }
}
