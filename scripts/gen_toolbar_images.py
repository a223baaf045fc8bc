#!/usr/bin/env python3
"""Draws the main tool bar's and the tool boxes' images (PNG and SVG) and writes the bar's style
sheets into resources/toolbar/, then writes resources/toolbar.qrc (the QML under
resources/toolbar/Qml included) and resources/uicontrols.qrc.

Run from anywhere; it rewrites the files it owns and nothing else. Pure standard library.
"""
import os
import struct
import zlib
RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
R = os.path.join(RESOURCES, 'toolbar')
files = []
def out(path, data, mode='w'):
    full = os.path.join(R, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, mode) as f: f.write(data)
    files.append(path)

# ---------- PNG rasteriser (supersampled) ----------
def hexc(c, a=255):
    c = c.lstrip('#'); return (int(c[0:2],16), int(c[2:4],16), int(c[4:6],16), a)
def png(w, h, shapes, ss=4):
    px = []
    for y in range(h):
        row = []
        for x in range(w):
            acc = [0.0,0.0,0.0,0.0]
            for sy in range(ss):
                for sx in range(ss):
                    fx = x + (sx+0.5)/ss; fy = y + (sy+0.5)/ss
                    col = (0,0,0,0)
                    for test, c in shapes:
                        if test(fx, fy): col = c
                    a = col[3]/255.0
                    acc[0]+=col[0]*a; acc[1]+=col[1]*a; acc[2]+=col[2]*a; acc[3]+=a
            n = ss*ss; al = acc[3]/n
            if al > 0: row.append((int(acc[0]/acc[3]), int(acc[1]/acc[3]), int(acc[2]/acc[3]), int(al*255+0.5)))
            else: row.append((0,0,0,0))
        px.append(row)
    raw = b''.join(b'\x00' + bytes([v for p in r for v in p]) for r in px)
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t+d) & 0xffffffff)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
def rrect(x0, y0, x1, y1, r):
    def t(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1: return False
        cx = min(max(x, x0+r), x1-r); cy = min(max(y, y0+r), y1-r)
        return (x-cx)**2 + (y-cy)**2 <= r*r
    return t
def poly(pts):
    def t(x, y):
        inside = False; n = len(pts)
        for i in range(n):
            (xa, ya), (xb, yb) = pts[i], pts[(i+1)%n]
            if (ya > y) != (yb > y) and x < (xb-xa)*(y-ya)/(yb-ya) + xa: inside = not inside
        return inside
    return t
def thickline(pts, w):
    def t(x, y):
        for i in range(len(pts)-1):
            (xa, ya), (xb, yb) = pts[i], pts[i+1]
            dx, dy = xb-xa, yb-ya; L = dx*dx+dy*dy
            u = max(0, min(1, ((x-xa)*dx+(y-ya)*dy)/L)) if L else 0
            if (x-xa-u*dx)**2 + (y-ya-u*dy)**2 <= (w/2)**2: return True
        return False
    return t

# Separators: a soft line.
out('Image/Main/HToolbarSeparator.png', png(60, 4, [(rrect(0,0,60,4,2), hexc('#DAE2EC'))]), 'wb')
out('Image/Main/VToolbarSeparator.png', png(4, 60, [(rrect(0,0,4,60,2), hexc('#DAE2EC'))]), 'wb')
# Toggle buttons, 2x: H (beside a vertical bar) 48x96, V (above a horizontal bar) 96x48.
for folder, bg, border, fg in (('Main', '#FFFFFF', '#DAE2EC', '#5A6373'), ('MainBlack', '#555555', '#666666', '#EEEEEE')):
    for state, sbg, sfg in (('', bg, fg), ('Hovered', '#EEF1F5' if folder == 'Main' else '#666666', fg), ('Pressed', '#FF6A00', '#FFFFFF')):
        for orient in 'HV':
            for way in ('Out', 'In'):
                if orient == 'H':
                    w, h = 48, 96
                    # Folded (Out) points left to bring the bar back; unfolded (In) points right.
                    pts = [(30, 34), (18, 48), (30, 62)] if way == 'Out' else [(18, 34), (30, 48), (18, 62)]
                else:
                    w, h = 96, 48
                    pts = [(34, 18), (48, 30), (62, 18)] if way == 'Out' else [(34, 30), (48, 18), (62, 30)]
                shapes = [(rrect(0, 0, w, h, 12), hexc(border)), (rrect(2, 2, w-2, h-2, 10), hexc(sbg)), (thickline(pts, 5), hexc(sfg))]
                out('Image/%s/Toggle%s%sButton%s.png' % (folder, orient, way, state), png(w, h, shapes), 'wb')
# Box arrows pointing right (rotated by the QML when the box opens downwards), 2x of 8x16.
for folder, fill, border in (('Color', '#FFFFFF', '#E5E5E5'), ('ColorBlack', '#555555', '#666666')):
    shapes = [(poly([(0, 0), (16, 16), (0, 32)]), hexc(border)), (poly([(0, 3), (13, 16), (0, 29)]), hexc(fill))]
    out('Image/%s/NewArrow.png' % folder, png(16, 32, shapes), 'wb')

# ---------- SVG icons ----------
def svg(size, body):
    return '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>\n' % (size, size, size, size, body)

# Tool bar buttons (26x26 view, drawn at 52 for crispness): glyph paths in a 26 unit box.
S = 'fill="none" stroke="{c}" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"'
F = 'fill="{c}"'
glyphs = {
 'ToolNoButton': '<path %s d="M8 6 L8 19 L11.5 15.5 L14 21 L16 20 L13.5 14.6 L18 14.4 Z"/>' % S,
 'ToolSelectButton': '<rect %s stroke-dasharray="2.4 2" x="6" y="6" width="14" height="14" rx="1"/>' % S,
 'ToolPenButton': '<path %s d="M7 19 L8 15 L16.5 6.5 L19.5 9.5 L11 18 Z M15 8 L18 11"/>' % S,
 'ToolTextButton': '<path %s d="M7 7 L19 7 M13 7 L13 20 M10.5 20 L15.5 20"/>' % S,
 'ToolShapeButton': '<circle %s cx="10" cy="10" r="4"/><rect %s x="12" y="12" width="8" height="8" rx="1"/>' % (S, S),
 'ToolEraserButton': '<path %s d="M6 16 L13 9 L18 14 L13.5 18.5 L8.5 18.5 Z M10 12 L15 17 M9 20 L20 20"/>' % S,
 'ToolPointerButton': '<circle %s cx="13" cy="13" r="2.6"/><path %s d="M13 5 L13 8 M13 18 L13 21 M5 13 L8 13 M18 13 L21 13 M7.5 7.5 L9.5 9.5 M16.5 16.5 L18.5 18.5 M18.5 7.5 L16.5 9.5 M9.5 16.5 L7.5 18.5"/>' % (F, S),
 'ToolScreenshotButton': '<path %s d="M9 5 L9 17 L21 17 M5 9 L17 9 L17 21"/>' % S,
 'ToolUndoButton': '<path %s d="M9 8 L6 11 L9 14 M6 11 L15 11 A4.5 4.5 0 0 1 15 20 L10 20"/>' % S,
 'ToolRedoButton': '<path %s d="M17 8 L20 11 L17 14 M20 11 L11 11 A4.5 4.5 0 0 0 11 20 L16 20"/>' % S,
 'ToolGadgetButton': '<rect %s x="6" y="6" width="6" height="6" rx="1.2"/><rect %s x="14" y="6" width="6" height="6" rx="1.2"/><rect %s x="6" y="14" width="6" height="6" rx="1.2"/><rect %s x="14" y="14" width="6" height="6" rx="3"/>' % (S, S, S, S),
 'ToolPKButton': '<path %s d="M6 6 L20 20 M20 6 L6 20 M5 17 L9 21 M21 17 L17 21"/>' % S,
 'ToolPKEndButton': '<rect %s x="8" y="8" width="10" height="10" rx="1.5"/>' % F,
}
looks = {'Main': ('#5A6373', '#EEF1F5', '#333333'), 'MainBlack': ('#DDDDDD', '#666666', '#FFFFFF')}
for folder, (fg, hoverbg, hoverfg) in looks.items():
    for name, g in glyphs.items():
        for state, bg, c in (('Normal', None, fg), ('Hovered', hoverbg, hoverfg), ('Pressed', '#FF6A00', '#FFFFFF')):
            back = '<rect x="0" y="0" width="26" height="26" rx="5" fill="%s"/>' % bg if bg else ''
            out('Image/%s/Toolbar/%s%s.svg' % (folder, name, state), svg(26, back + g.format(c=c)))

# Choice group icons, "qrc:/image_svg/<base>[_black]_<state>.svg", 24x24.
def choice(base, body):
    for dark in (False, True):
        fg = '#EEEEEE' if dark else '#5A6373'
        for state, bg, c in (('normal', None, fg), ('hover', '#3E3E3E' if dark else '#EEF1F5', fg), ('pressed', '#FF6A00', '#FFFFFF')):
            back = '<rect x="0" y="0" width="24" height="24" rx="4" fill="%s"/>' % bg if bg else ''
            out('image_svg/%s%s_%s.svg' % (base, '_black' if dark else '', state), svg(24, back + body.format(c=c)))
for i, w in enumerate((2, 4, 8, 14), 1):
    r = {2: 1.5, 4: 2.5, 8: 4, 14: 6}[w]
    choice('btn_toolbar_pen_size%d' % i, '<circle cx="12" cy="12" r="%s" fill="{c}"/>' % r)
for i, s in enumerate((9, 11, 13, 15), 1):
    h = s; y0 = 12 - h/2
    choice('btn_toolbar_text_size%d' % i, '<path fill="none" stroke="{c}" stroke-width="1.6" stroke-linecap="round" d="M%s %s L%s %s M12 %s L12 %s"/>' % (12-h/2, y0, 12+h/2, y0, y0, y0+h))
SS = 'fill="none" stroke="{c}" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"'
choice('btn_toolbar_shape_line', '<path %s d="M6 18 L18 6"/>' % SS)
choice('btn_toolbar_shape_arrow', '<path %s d="M6 18 L18 6 M11 6 L18 6 L18 13"/>' % SS)
choice('btn_toolbar_shape_circle', '<circle %s cx="12" cy="12" r="6.5"/>' % SS)
choice('btn_toolbar_shape_rectangle', '<rect %s x="5.5" y="7" width="13" height="10" rx="1"/>' % SS)
choice('btn_toolbar_shape_triangle', '<path %s d="M12 5.5 L19 18 L5 18 Z"/>' % SS)
choice('btn_toolbar_shape_diamond', '<path %s d="M12 4.5 L19 12 L12 19.5 L5 12 Z"/>' % SS)
choice('btn_toolbar_shape_solidline', '<path %s d="M4 12 L20 12"/>' % SS)
choice('btn_toolbar_shape_dottedline', '<path %s stroke-dasharray="2.5 2.5" d="M4 12 L20 12"/>' % SS)

# Gadget box icons, "qrc:/Svg/<White|Black>/ToolButton/<name>Button[Hovered|Pressed].svg", 52x52.
G = 'fill="none" stroke="{c}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"'
gadgets = {
 'AnswerCard': '<rect %s x="10" y="8" width="32" height="36" rx="4"/><path %s d="M17 18 L35 18 M17 26 L35 26 M17 34 L27 34"/>' % (G, G),
 'Clock': '<circle %s cx="26" cy="28" r="16"/><path %s d="M26 19 L26 28 L33 32 M20 6 L32 6"/>' % (G, G),
 'AnswerSheet': '<path %s d="M12 6 L33 6 L41 14 L41 46 L12 46 Z M33 6 L33 14 L41 14 M19 24 L34 24 M19 32 L34 32"/>' % G,
 'Dice': '<rect %s x="9" y="9" width="34" height="34" rx="6"/><circle cx="18" cy="18" r="3" fill="{c}"/><circle cx="26" cy="26" r="3" fill="{c}"/><circle cx="34" cy="34" r="3" fill="{c}"/>' % G,
 'Race': '<path %s d="M12 38 L40 38 M15 38 L15 28 A11 11 0 0 1 37 28 L37 38 M26 8 L26 12 M10 14 L13 17 M42 14 L39 17 M22 44 L30 44"/>' % G,
 'ScreenShare': '<rect %s x="7" y="10" width="38" height="26" rx="3"/><path %s d="M18 44 L34 44 M26 36 L26 44 M21 25 L26 19 L31 25 M26 19 L26 30"/>' % (G, G),
 'BlackBoardImport': '<path %s d="M8 30 L8 42 L44 42 L44 30 M26 8 L26 32 M18 24 L26 32 L34 24"/>' % G,
 'BlackBoardExport': '<path %s d="M8 30 L8 42 L44 42 L44 30 M26 32 L26 8 M18 16 L26 8 L34 16"/>' % G,
 'PraiseList': '<path %s d="M10 44 L10 30 L18 30 L18 44 M22 44 L22 16 L30 16 L30 44 M34 44 L34 24 L42 24 L42 44 M6 44 L46 44"/>' % G,
}
for look, fg in (('White', '#5A6373'), ('Black', '#EEEEEE')):
    for name, body in gadgets.items():
        for state, c in (('', fg), ('Hovered', '#333333' if look == 'White' else '#333333'), ('Pressed', '#FFFFFF')):
            out('Svg/%s/ToolButton/%sButton%s.svg' % (look, name, state), svg(52, body.format(c=c)))

# ---------- Style sheets ----------
names = ['ToolNoButton', 'ToolSelectButton', 'ToolPenButton', 'ToolTextButton', 'ToolShapeButton', 'ToolEraserButton',
         'ToolPointerButton', 'ToolScreenshotButton', 'ToolUndoButton', 'ToolRedoButton', 'ToolGadgetButton',
         'ToolPKButton', 'ToolPKEndButton']
def frame(border, bg):
    return 'QFrame#MainToolbarView {\n    border: 1px solid %s;\n    background-color: %s;\n    border-radius: 6px;\n}\n' % (border, bg)
def buttons(folder):
    s = ''
    for n in names:
        base = ':/Image/%s/Toolbar/%s' % (folder, n)
        s += '\nQPushButton#%s { border-image: url(%sNormal.svg); }\n' % (n, base)
        s += 'QPushButton#%s:hover { border-image: url(%sHovered.svg); }\n' % (n, base)
        s += 'QPushButton#%s:pressed { border-image: url(%sPressed.svg); }\n' % (n, base)
        # The current tool is shown as a disabled button: it looks pressed.
        s += 'QPushButton#%s:disabled { border-image: url(%sPressed.svg); }\n' % (n, base)
    return s
out('Css/VMainToolbarView.css', frame('#DAE2EC', '#FFFFFF') + buttons('Main'))
out('Css/VMainToolbarViewBlack.css', frame('#666666', '#555555') + buttons('MainBlack'))
out('Css/HMainToolbarView.css', frame('#DAE2EC', '#FFFFFF'))
out('Css/HMainToolbarViewBlack.css', frame('#DAE2EC', '#FFFFFF'))


def write_qrc(folder, qrc):
    paths = []
    for d, _, names in os.walk(os.path.join(RESOURCES, folder)):
        for name in names:
            paths.append(os.path.relpath(os.path.join(d, name), os.path.join(RESOURCES, folder)))
    with open(os.path.join(RESOURCES, qrc), 'w') as f:
        f.write('<RCC>\n  <qresource prefix="/">\n')
        for p in sorted(paths):
            f.write('    <file alias="%s">%s/%s</file>\n' % (p, folder, p))
        f.write('  </qresource>\n</RCC>\n')


write_qrc('toolbar', 'toolbar.qrc')
write_qrc('uicontrols', 'uicontrols.qrc')
