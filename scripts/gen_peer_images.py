#!/usr/bin/env python3
"""Draws the video tiles' icons and placeholders, the tile function bar's button images and the
praise sound into resources/peer/, and writes resources/peer.qrc. Placeholders and buttons are
SVG drawings served under the PNG names the program asks for. Rewrites only the files it owns."""
import math
import os
import struct
import wave

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
OUT = os.path.join(RESOURCES, 'peer')
entries = []  # (alias, file)


def svg(name, body, size, alias):
    os.makedirs(OUT, exist_ok=True)
    w, h = size
    with open(os.path.join(OUT, name), 'w') as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>\n'
                % (w, h, w, h, body))
    entries.append((alias, 'peer/' + name))


# 14 x 14 status icons of a tile.
MIC = ('<rect x="5" y="1.5" width="4" height="7" rx="2" fill="%s"/>'
       '<path d="M3 6.5a4 4 0 0 0 8 0M7 10.5v2.5M4.5 13h5" fill="none" stroke="%s" stroke-width="1.2"/>')
ICONS = {
    'icon_peerview_mic_on': MIC % ('#36D399', '#36D399'),
    'icon_peerview_mic_off': MIC % ('#FFFFFF', '#FFFFFF')
    + '<path d="M2 2l10 10" stroke="#F25858" stroke-width="1.4" stroke-linecap="round"/>',
    'icon_peerview_team_blue': '<path d="M7 1l5 2v4c0 3-2.2 5-5 6-2.8-1-5-3-5-6V3z" fill="#3D8BFF"/>',
    'icon_peerview_team_red': '<path d="M7 1l5 2v4c0 3-2.2 5-5 6-2.8-1-5-3-5-6V3z" fill="#F25858"/>',
    'icon_peerview_authorize_pen': '<path d="M9.5 2l2.5 2.5-7 7H2.5V9z" fill="#FFC53D"/>',
    'icon_peerview_authorize': '<rect x="1.5" y="2" width="11" height="8" rx="1" fill="none" stroke="#FFFFFF" '
                               'stroke-width="1.2"/><path d="M4 6l2 2 4-4" fill="none" stroke="#36D399" '
                               'stroke-width="1.4"/><path d="M5 12.5h4" stroke="#FFFFFF" stroke-width="1.2"/>',
    'icon_peerview_big_head': '<circle cx="7" cy="5" r="3" fill="#FFFFFF"/>'
                              '<path d="M2 13c0-3 2.2-4.5 5-4.5s5 1.5 5 4.5z" fill="#FFFFFF"/>',
    'icon_peerview_likes': '<path d="M2 6h2.5v7H2zM5.5 6l3-5c1.2 0 1.8.8 1.5 2l-.6 2.5H12c.8 0 1.3.7 1.1 1.5l-1.3 '
                           '4.8c-.2.7-.8 1.2-1.5 1.2H5.5z" fill="#FFC53D"/>',
}
for name, body in ICONS.items():
    svg(name + '.svg', body, (14, 14), 'image_svg_invariable/%s.svg' % name)

# 50 x 50 placeholders and the lock of an empty slot.
CAMERA = ('<rect x="8" y="15" width="24" height="20" rx="3" fill="%s"/>'
          '<path d="M33 21l9-5v18l-9-5z" fill="%s"/>')
svg('icon_peerview_camera_off.svg', CAMERA % ('#7FB5B8', '#7FB5B8')
    + '<path d="M9 10l32 30" stroke="#F25858" stroke-width="3" stroke-linecap="round"/>', (50, 50),
    'Image/Peer/icon_peerview_camera_off.png')
svg('icon_peerview_teacher_leave.svg', '<circle cx="25" cy="17" r="8" fill="#7FB5B8"/>'
    '<path d="M10 42c0-9 6.5-13 15-13s15 4 15 13z" fill="#7FB5B8"/>'
    '<path d="M34 8h10M39 3l5 5-5 5" fill="none" stroke="#FFC53D" stroke-width="2.4"/>', (50, 50),
    'Image/Peer/icon_peerview_teacher_leave.png')
svg('icon_peerview_biglock.svg', '<rect x="13" y="22" width="24" height="18" rx="3" fill="#9AA4B5"/>'
    '<path d="M18 22v-5a7 7 0 0 1 14 0v5" fill="none" stroke="#9AA4B5" stroke-width="3"/>'
    '<circle cx="25" cy="31" r="2.5" fill="#4B4B4B"/>', (50, 50), 'Image/Peer/icon_peerview_biglock.png')

# The vertical list's paging arrows.
for way, path in (('up', 'M22 16l8-8 8 8'), ('down', 'M22 8l8 8 8-8')):
    svg('btn_screenshare_camera_%s_normal.svg' % way,
        '<rect width="60" height="24" rx="4" fill="#000000" fill-opacity="0.5"/>'
        '<path d="%s" fill="none" stroke="#FFFFFF" stroke-width="2.4" stroke-linecap="round"/>' % path, (60, 24),
        'image_svg_invariable/btn_screenshare_camera_%s_normal.svg' % way)

# 24 x 24 function bar buttons: a glyph on a round plate, per state.
GLYPHS = {
    'Stage': lambda c: '<path d="M6 17h12M8 17V9h8v8M12 5v4" fill="none" stroke="%s" stroke-width="1.8"/>' % c,
    'Microphone': lambda c: ('<rect x="10" y="5" width="4" height="8" rx="2" fill="%s"/>'
                             '<path d="M8 11a4 4 0 0 0 8 0M12 15v3" fill="none" stroke="%s" stroke-width="1.6"/>'
                             % (c, c)),
    'ReportEcho': lambda c: ('<path d="M6 10v4h3l4 3V7l-4 3z" fill="%s"/><path d="M16 9a4 4 0 0 1 0 6M18 7a7 7 0 0 1 '
                             '0 10" fill="none" stroke="%s" stroke-width="1.4"/>' % (c, c)),
    'AuthorizeAll': lambda c: ('<rect x="5" y="6" width="14" height="10" rx="1.5" fill="none" stroke="%s" '
                               'stroke-width="1.6"/><path d="M9 19h6" stroke="%s" stroke-width="1.6"/>' % (c, c)),
    'AuthorizePen': lambda c: '<path d="M15 5l4 4-9 9H6v-4z" fill="none" stroke="%s" stroke-width="1.6"/>' % c,
    'GivePraising': lambda c: ('<path d="M6 11h3v8H6zM10 11l3.5-6c1.4 0 2 1 1.7 2.3l-.6 2.7H18c.9 0 1.5.8 1.3 1.7'
                               'l-1.4 5.3c-.2.8-.9 1.3-1.7 1.3H10z" fill="%s"/>' % c),
    'CloseAllMicrophones': lambda c: ('<rect x="10" y="5" width="4" height="8" rx="2" fill="%s"/>'
                                      '<path d="M6 6l12 12" stroke="%s" stroke-width="1.8"/>' % (c, c)),
    'OpenAllMicrophones': lambda c: ('<rect x="7" y="6" width="3.5" height="7" rx="1.75" fill="%s"/>'
                                     '<rect x="13.5" y="6" width="3.5" height="7" rx="1.75" fill="%s"/>'
                                     '<path d="M6 15h12" stroke="%s" stroke-width="1.6"/>' % (c, c, c)),
}
STATES = {'': ('#FFFFFF', 0.0), 'Hovered': ('#FFFFFF', 0.2), 'Pressed': ('#03B5AD', 0.3)}
BUTTONS = {  # file stem: glyph, lit (checked look)
    'StageOffButton': ('Stage', False), 'StageOnButton': ('Stage', True),
    'MicrophoneOffButton': ('Microphone', False), 'MicrophoneOnButton': ('Microphone', True),
    'ReportEchoButton': ('ReportEcho', False),
    'AuthorizeAllOffButton': ('AuthorizeAll', False), 'AuthorizeAllOnButton': ('AuthorizeAll', True),
    'AuthorizePenOffButton': ('AuthorizePen', False), 'AuthorizePenOnButton': ('AuthorizePen', True),
    'GivePraisingButton': ('GivePraising', False),
    'CloseAllMicrophonesButton': ('CloseAllMicrophones', False),
    'OpenAllMicrophonesButton': ('OpenAllMicrophones', False),
}
for stem, (glyph, lit) in BUTTONS.items():
    for state, (colour, plate) in STATES.items():
        suffix = state
        if stem == 'OpenAllMicrophonesButton' and state == 'Hovered':
            suffix = 'Hover'  # the name the style sheet uses for this one
        fg = '#36D399' if lit and state == '' else colour
        body = ('<circle cx="12" cy="12" r="12" fill="#FFFFFF" fill-opacity="%g"/>' % plate if plate else '')
        svg('%s%s.svg' % (stem, suffix), body + GLYPHS[glyph](fg), (24, 24),
            'Image/Function/%s%s.png' % (stem, suffix))

# The praise sound: a short rising chime, 16-bit mono.
os.makedirs(OUT, exist_ok=True)
rate = 22050
samples = []
for n in range(int(rate * 0.35)):
    t = n / rate
    f = 880 if t < 0.12 else 1320
    samples.append(int(9000 * math.sin(2 * math.pi * f * t) * math.exp(-6 * t)))
with wave.open(os.path.join(OUT, 'Praise.wav'), 'wb') as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(b''.join(struct.pack('<h', s) for s in samples))
entries.append(('sound/Praise.wav', 'peer/Praise.wav'))

with open(os.path.join(RESOURCES, 'peer.qrc'), 'w') as f:
    f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/">\n')
    for alias, path in entries:
        f.write('    <file alias="%s">%s</file>\n' % (alias, path))
    f.write('  </qresource>\n</RCC>\n')
