#!/usr/bin/env python3
"""Draws the screen-share bar's and the camera column's icons into resources/screenshare/ and
writes resources/screenshare.qrc. The bar's icons are SVG drawings served under the PNG names the
program asks for. Rewrites only the files it owns."""
import os

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
OUT = os.path.join(RESOURCES, 'screenshare')
entries = []  # (alias, file)


def svg(name, body, size, alias):
    os.makedirs(OUT, exist_ok=True)
    w, h = size
    with open(os.path.join(OUT, name), 'w') as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>\n'
                % (w, h, w, h, body))
    entries.append((alias, 'screenshare/' + name))


# 16 x 16 icons of the bar's buttons.
BAR = {
    'btn_start_share': '<rect x="1" y="2" width="14" height="10" rx="1.5" fill="none" stroke="#FFFFFF" '
                       'stroke-width="1.4"/><path d="M6.5 4.5v5l4-2.5z" fill="#03C6AE"/>'
                       '<path d="M5 14.5h6" stroke="#FFFFFF" stroke-width="1.4" stroke-linecap="round"/>',
    'btn_cancel_share': '<rect x="1" y="2" width="14" height="10" rx="1.5" fill="none" stroke="#FFFFFF" '
                        'stroke-width="1.4"/><path d="M6 5l4 4M10 5l-4 4" stroke="#FF4F4F" stroke-width="1.6" '
                        'stroke-linecap="round"/><path d="M5 14.5h6" stroke="#FFFFFF" stroke-width="1.4" '
                        'stroke-linecap="round"/>',
    'btn_user': '<circle cx="6" cy="5" r="2.6" fill="#FFFFFF"/><path d="M1.5 14c0-3 2-4.6 4.5-4.6S10.5 11 10.5 14z" '
                'fill="#FFFFFF"/><circle cx="11.5" cy="5.5" r="2" fill="#FFFFFF" fill-opacity="0.7"/>'
                '<path d="M11 9.6c2.2 0 3.8 1.4 3.8 4.4h-3" fill="#FFFFFF" fill-opacity="0.7"/>',
    'icon_chat': '<path d="M2 3.5A1.5 1.5 0 0 1 3.5 2h9A1.5 1.5 0 0 1 14 3.5v6a1.5 1.5 0 0 1-1.5 1.5H7l-3.5 3v-3'
                 'A1.5 1.5 0 0 1 2 9.5z" fill="none" stroke="#FFFFFF" stroke-width="1.4"/>'
                 '<circle cx="5.5" cy="6.5" r="1" fill="#FFFFFF"/><circle cx="8" cy="6.5" r="1" fill="#FFFFFF"/>'
                 '<circle cx="10.5" cy="6.5" r="1" fill="#FFFFFF"/>',
}
for name, body in BAR.items():
    svg(name + '.svg', body, (16, 16), 'Image/ScreenShare/%s.png' % name)

# The camera column's fold button, 24 x 60: an arrow pointing where the column goes.
TAB = '<rect x="0" y="0" width="24" height="60" rx="4" fill="#4B4B4B" fill-opacity="0.9"/>'
for state, (colour, arrow) in {'normal': ('#FFFFFF', None), 'hover': ('#03C6AE', None),
                               'pressed': ('#039C95', None)}.items():
    svg('btn_screenshare_cameralist_hide_%s.svg' % state,
        TAB + '<path d="M9 22l7 8-7 8" fill="none" stroke="%s" stroke-width="2.4" stroke-linecap="round" '
              'stroke-linejoin="round"/>' % colour, (24, 60),
        'image_svg_invariable/btn_screenshare_cameralist_hide_%s.svg' % state)
    svg('btn_screenshare_cameralist_open_%s.svg' % state,
        TAB + '<path d="M15 22l-7 8 7 8" fill="none" stroke="%s" stroke-width="2.4" stroke-linecap="round" '
              'stroke-linejoin="round"/>' % colour, (24, 60),
        'image_svg_invariable/btn_screenshare_cameralist_open_%s.svg' % state)

with open(os.path.join(RESOURCES, 'screenshare.qrc'), 'w') as f:
    f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/">\n')
    for alias, path in entries:
        f.write('    <file alias="%s">%s</file>\n' % (alias, path))
    f.write('  </qresource>\n</RCC>\n')
