import QtQuick 2.15
import UI.Controls 1.0

// The frame of every gadget: the gadget itself bottom-left, its close button top-right, and the
// show, close and shake animations. The host widget writes the "$" properties.
Item {
    id: gadget
    objectName: "RootObject"

    property bool $owner: false
    property bool $hovered: false
    property bool $observer: false
    property bool closing: false
    readonly property int padding: 10
    default property alias content: holder.data
    readonly property Item mainItem: holder.children.length > 0 ? holder.children[0] : null

    signal aboutToShow()
    signal aboutToClose()
    signal aboutToDestroy()

    width: holder.width + closeButton.width + 2 * padding
    height: holder.height + closeButton.height + 2 * padding

    Item {
        id: holder
        objectName: "holder"
        width: childrenRect.width
        height: childrenRect.height
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: gadget.padding
        anchors.bottomMargin: gadget.padding
        scale: 0
        opacity: 0
    }

    GadgetCloseEffect {
        id: closeEffect
        sourceItem: holder
        x: holder.x
        y: holder.y
        width: holder.width
        height: holder.height
    }

    GadgetCloseButton {
        id: closeButton
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: gadget.padding
        visible: gadget.$owner
        opacity: (gadget.$hovered || gadget.closing) ? 1 : 0
        Behavior on opacity { enabled: !gadget.closing; NumberAnimation { duration: 200 } }
        onClicked: gadget.aboutToClose()
    }

    ParallelAnimation {
        id: showAnimation
        NumberAnimation { target: holder; property: "scale"; from: 0; to: 1; duration: 500; easing.type: Easing.OutBack }
        NumberAnimation { target: holder; property: "opacity"; from: 0; to: 1; duration: 500; easing.type: Easing.OutBack }
    }

    SequentialAnimation {
        id: ownerCloseAnimation
        ParallelAnimation {
            NumberAnimation { target: closeEffect; property: "bend"; from: 0; to: 1; duration: 300; easing.type: Easing.InOutSine }
            NumberAnimation { target: closeEffect; property: "mini"; from: 0; to: 1; duration: 300; easing.type: Easing.InOutSine }
        }
        ParallelAnimation {
            NumberAnimation { target: closeButton; property: "scale"; from: 1; to: 0; duration: 200; easing.type: Easing.OutQuad }
            NumberAnimation { target: closeButton; property: "opacity"; from: 1; to: 0; duration: 200; easing.type: Easing.OutQuad }
        }
        ScriptAction { script: gadget.aboutToDestroy() }
    }

    SequentialAnimation {
        id: hideAnimation
        ParallelAnimation {
            NumberAnimation { target: holder; property: "scale"; to: 0; duration: 500; easing.type: Easing.InBack }
            NumberAnimation { target: holder; property: "opacity"; to: 0; duration: 500; easing.type: Easing.InBack }
        }
        ScriptAction { script: gadget.aboutToDestroy() }
    }

    SpringAnimation {
        id: shakeAnimation
        target: holder
        property: "anchors.leftMargin"
        from: 0
        to: gadget.padding
        damping: 0.2
        mass: 5
        spring: 5
        duration: 1000
    }

    function show() {
        gadget.aboutToShow()
        showAnimation.restart()
    }

    function close() {
        if (ownerCloseAnimation.running || hideAnimation.running)
            return
        showAnimation.stop()
        if (gadget.$owner && !gadget.$observer) {
            gadget.closing = true
            closeEffect.takeover()
            ownerCloseAnimation.start()
        } else {
            hideAnimation.start()
        }
    }

    function shake() {
        shakeAnimation.restart()
    }
}
