#!/usr/bin/env python3
"""Draws the bottom bar's, the tab bar's and the hand-up settings' SVG images into
resources/bars/ and writes resources/bars.qrc. Rewrites only the files it owns."""
import os

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
OUT = os.path.join(RESOURCES, 'bars')
entries = []  # (alias or None, file)


def write(name, body, size, alias=None):
    os.makedirs(OUT, exist_ok=True)
    w, h = size
    with open(os.path.join(OUT, name), 'w') as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>\n'
                % (w, h, w, h, body))
    entries.append((alias, 'bars/' + name))


GLYPHS = {
    # a raised hand: palm and four fingers
    'handup': lambda c: ('<rect x="10" y="13" width="11" height="9" rx="3" fill="%s"/>' % c
                         + ''.join('<rect x="%g" y="%d" width="2.4" height="%d" rx="1.2" fill="%s"/>'
                                   % (10.3 + i * 2.8, 7 + (i in (0, 3)) * 2, 9 - (i in (0, 3)) * 2, c)
                                   for i in range(4))
                         + '<rect x="7" y="14" width="2.4" height="6" rx="1.2" transform="rotate(-30 8 17)" fill="%s"/>' % c),
    # a speech bubble with three dots
    'chat': lambda c: ('<path d="M8 9h14a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2h-8l-4 3v-3h-2a2 2 0 0 1-2-2v-8a2 2 0 0 1 2-2z" '
                       'fill="none" stroke="%s" stroke-width="1.6"/>' % c
                       + ''.join('<circle cx="%d" cy="15" r="1.2" fill="%s"/>' % (11 + 4 * i, c) for i in range(3))),
    # two people
    'userlist': lambda c: ('<circle cx="13" cy="11" r="3.2" fill="none" stroke="%s" stroke-width="1.6"/>' % c
                           + '<path d="M7 22c0-3.5 2.7-5.5 6-5.5s6 2 6 5.5" fill="none" stroke="%s" stroke-width="1.6"/>' % c
                           + '<path d="M19 8.5a3 3 0 0 1 0 5.6M21 16.8c1.6.7 2.5 2.4 2.5 4.7" fill="none" stroke="%s" '
                             'stroke-width="1.6"/>' % c),
}

# state: (background, glyph) per board mode
STATES = {
    'light': {'normal': ('#FFFFFF', '#555555'), 'hover': ('#FFFFFF', '#FF6A00'),
              'pressed': ('#FF6A00', '#FFFFFF'), 'disable': ('#F2F2F2', '#BBBBBB')},
    'dark': {'normal': ('#555555', '#E6E6E6'), 'hover': ('#555555', '#FF8A33'),
             'pressed': ('#FF6A00', '#FFFFFF'), 'disable': ('#444444', '#888888')},
}

for glyph, draw in GLYPHS.items():
    for mode, states in STATES.items():
        for state, (bg, fg) in states.items():
            if state == 'disable' and glyph != 'handup':
                continue
            suffix = '' if mode == 'light' else '_black'
            write('btn_bottom_%s%s_%s.svg' % (glyph, suffix, state),
                  '<circle cx="15" cy="15" r="15" fill="%s"/>' % bg + draw(fg), (30, 30))

# tab close cross and the add button
for state, colour in (('normal', '#999999'), ('hover', '#FF6A00'), ('pressed', '#E65F00')):
    write('btn_tab_close_%s.svg' % state,
          '<circle cx="7" cy="7" r="7" fill="%s" fill-opacity="0.15"/>' % colour
          + '<path d="M4.5 4.5l5 5M9.5 4.5l-5 5" stroke="%s" stroke-width="1.4" stroke-linecap="round"/>' % colour,
          (14, 14))
    write('btn_tab_add_%s.svg' % state,
          '<circle cx="13" cy="13" r="13" fill="#FFFFFF"/>'
          + '<path d="M13 7.5v11M7.5 13h11" stroke="%s" stroke-width="1.8" stroke-linecap="round"/>' % colour,
          (26, 26))

# the hand-up settings' check item
write('box_currency_uncheck.svg',
      '<rect x="0.75" y="0.75" width="14.5" height="14.5" rx="3" fill="#FFFFFF" stroke="#BBBBBB" stroke-width="1.5"/>',
      (16, 16), alias='image_svg_invariable/box_currency_uncheck.svg')
write('box_currency_check_normal.svg',
      '<rect width="16" height="16" rx="3" fill="#FF6A00"/>'
      '<path d="M4 8.2l2.7 2.7L12 5.4" fill="none" stroke="#FFFFFF" stroke-width="1.8" stroke-linecap="round" '
      'stroke-linejoin="round"/>',
      (16, 16), alias='image_svg/box_currency_check_normal.svg')

with open(os.path.join(RESOURCES, 'bars.qrc'), 'w') as f:
    f.write('<RCC>\n  <qresource prefix="/">\n')
    for alias, path in entries:
        if alias:
            f.write('    <file alias="%s">%s</file>\n' % (alias, path))
        else:
            f.write('    <file>%s</file>\n' % path)
    f.write('  </qresource>\n</RCC>\n')
