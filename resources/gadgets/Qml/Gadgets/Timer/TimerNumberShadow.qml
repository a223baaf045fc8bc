import QtQuick 2.15
import UI.Controls 1.0

// The digit's reflection: flipped and softened by averaging four samples.
Item {
    id: shadow
    property int digit: 0
    width: 28
    height: 14
    clip: true

    UIImage2X {
        id: picture
        source: "Image/Shadow" + shadow.digit + ".png"
        visible: false
    }

    ShaderEffect {
        width: 28
        height: 46
        property variant source: picture
        property real dx: 0.5 / Math.max(1, picture.sourceSize.width)
        property real dy: 0.5 / Math.max(1, picture.sourceSize.height)
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float qt_Opacity;
            uniform highp float dx;
            uniform highp float dy;
            void main() {
                highp vec2 c = vec2(qt_TexCoord0.x, 1.0 - qt_TexCoord0.y);
                lowp vec4 sum = texture2D(source, c + vec2(dx, dy)) + texture2D(source, c + vec2(-dx, dy))
                              + texture2D(source, c + vec2(dx, -dy)) + texture2D(source, c + vec2(-dx, -dy));
                // A reflection fades away from the digit: at full strength its cut-off top reads
                // as a stray shape under the dial.
                highp float fade = 0.45 * max(0.0, 1.0 - qt_TexCoord0.y / 0.3);
                gl_FragColor = sum * 0.25 * fade * qt_Opacity;
            }"
    }
}
