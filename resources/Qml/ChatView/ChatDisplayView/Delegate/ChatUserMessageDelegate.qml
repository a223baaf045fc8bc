import QtQuick 2.12
import Classroom 1.0

Column {
    id: column
    width: parent ? parent.width : 250
    readonly property bool own: rowType === ChatDisplayView.MyChatMessage

    Item { width: 1; height: 5 }

    Row {
        spacing: 5
        anchors.right: column.own ? parent.right : undefined
        anchors.left: column.own ? undefined : parent.left
        Image {
            width: 14
            height: 14
            anchors.verticalCenter: parent.verticalCenter
            visible: rowIdentity !== ChatDisplayView.StudentIdentity
            source: rowIdentity === ChatDisplayView.TeacherIdentity ? "../../../../../image_svg/icon_teacher_normal.svg"
                  : rowIdentity === ChatDisplayView.AssistantIdentity ? "../../../../../image_svg/icon_admin_normal.svg" : ""
        }
        Text {
            objectName: "chatUserName"
            // A name is never markup: whatever a user calls himself shows as typed.
            textFormat: Text.PlainText
            text: rowName
            font.bold: true
            font.pixelSize: 12
            color: rowIdentity === ChatDisplayView.StudentIdentity ? "#E8E8E8" : "#FFFFFF"
            wrapMode: Text.NoWrap
        }
    }

    Item { width: 1; height: 4 }

    Rectangle {
        anchors.right: column.own ? parent.right : undefined
        anchors.left: column.own ? undefined : parent.left
        radius: 4
        color: column.own ? "#FF6A00" : "#b2000000"
        width: body.width + 8
        height: body.height + 8
        Text {
            id: body
            objectName: "chatMessageText"
            x: 4
            y: 4
            textFormat: Text.RichText
            text: rowMessage
            color: "#FFFFFF"
            font.pixelSize: 12
            wrapMode: Text.Wrap
            width: Math.min(implicitWidth, 240)
        }
    }

    Item { width: 1; height: 5 }
}
