import QtQuick 2.15

// A shader effect over a picture of sourceItem. takeover() shows the effect in the item's place.
ShaderEffect {
    id: effect
    property Item sourceItem
    property variant source: shaderSource

    visible: false

    ShaderEffectSource {
        id: shaderSource
        sourceItem: effect.sourceItem
        hideSource: false
        visible: false
    }

    function takeover() {
        effect.visible = true
        if (sourceItem)
            sourceItem.visible = false
    }
}
