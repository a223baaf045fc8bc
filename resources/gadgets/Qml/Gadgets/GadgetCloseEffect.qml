import QtQuick 2.15
import UI.Controls 1.0

// Sucks the gadget's picture into the top-right corner, where the close button is.
UIShaderEffect {
    property real bend: 0
    property real mini: 0

    mesh: GridMesh { resolution: Qt.size(20, 20) }
    vertexShader: "
        uniform highp mat4 qt_Matrix;
        uniform highp float bend;
        uniform highp float mini;
        uniform highp float width;
        uniform highp float height;
        attribute highp vec4 qt_Vertex;
        attribute highp vec2 qt_MultiTexCoord0;
        varying highp vec2 qt_TexCoord0;
        void main() {
            qt_TexCoord0 = qt_MultiTexCoord0;
            highp vec4 pos = qt_Vertex;
            pos.y = mix(pos.y, height, mini);
            highp float t = pos.y / height;
            t = (3.0 - 2.0 * t) * t * t;
            pos.x = mix(pos.x, 1.05 * width, t * bend);
            pos.y = mix(pos.y, -0.05 * height, t * bend);
            gl_Position = qt_Matrix * pos;
        }"
}
