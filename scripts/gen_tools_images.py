#!/usr/bin/env python3
"""Draws the praise ranking's, the answer sheet's and the likes tip's SVG images into
resources/tools/ and writes resources/tools.qrc, which names them under the paths the code
uses. Rewrites only the files it owns."""
import os

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
OUT = os.path.join(RESOURCES, 'tools')
entries = []  # (alias, file)


def write(name, body, size, alias):
    os.makedirs(OUT, exist_ok=True)
    w, h = size
    with open(os.path.join(OUT, name), 'w') as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>\n'
                % (w, h, w, h, body))
    entries.append((alias, 'tools/' + name))


# ---- praise ranking: three medals (80 x 80), the empty picture (280 x 280), the trophy background
MEDALS = (('first', '#F7B500', '#FFD75E', '1'), ('second', '#A7B3C2', '#D5DDE6', '2'),
          ('third', '#C8834A', '#E8B58A', '3'))
for name, dark, light, digit in MEDALS:
    write('medal_%s.svg' % name,
          '<path d="M24 4h12l8 26h-12z" fill="#FF6A6A"/><path d="M56 4h-12l-8 26h12z" fill="#5A9CFF"/>'
          '<circle cx="40" cy="50" r="26" fill="%s"/><circle cx="40" cy="50" r="20" fill="%s"/>'
          '<text x="40" y="60" font-family="sans-serif" font-size="26" font-weight="bold" '
          'text-anchor="middle" fill="#FFFFFF">%s</text>' % (dark, light, digit),
          (80, 80), 'Image/PraiseRanking/icon_%s.png' % name)
write('ranking_empty.svg',
      '<ellipse cx="140" cy="240" rx="100" ry="16" fill="#EEF1F5"/>'
      '<rect x="70" y="70" width="140" height="160" rx="14" fill="#F7F8F9" stroke="#D5DDE6" stroke-width="4"/>'
      '<path d="M140 110l14 28 30 4-22 21 6 30-28-15-28 15 6-30-22-21 30-4z" fill="none" '
      'stroke="#BEC1C4" stroke-width="6" stroke-linejoin="round"/>',
      (280, 280), 'Image/PraiseRanking/icon_empty.png')
write('trophy_bg.svg',
      '<rect width="506" height="515" fill="#FFF7EC"/>'
      '<path d="M213 4h80v26a40 40 0 0 1-80 0z" fill="#FFD75E" opacity="0.5"/>',
      (506, 515), 'Image/PraiseRanking/icon_trophy_bg.png')

# ---- answer sheet: the panel box (288 x 1228, shown at half size), icons and buttons at 2x
write('sheet_box.svg',
      '<rect x="2" y="2" width="284" height="1224" rx="24" fill="#FFFFFF" stroke="#E3E7ED" stroke-width="4"/>',
      (288, 1228), 'Image/AnswerSheet/Box.png')
for state, colour in (('', '#9AA4B1'), ('Hovered', '#FF6A00'), ('Pressed', '#E65F00')):
    write('sheet_close%s.svg' % state.lower(),
          '<path d="M8 8l16 16M24 8l-16 16" stroke="%s" stroke-width="3.5" stroke-linecap="round"/>' % colour,
          (32, 32), 'Image/AnswerSheet/CloseButton%s.png' % state)
PAPER = ('<rect x="26" y="14" width="76" height="100" rx="8" fill="#FFFFFF" stroke="%s" stroke-width="5"/>'
         '<path d="M42 42h44M42 60h44M42 78h28" stroke="%s" stroke-width="5" stroke-linecap="round"/>')
write('sheet_default.svg', PAPER % ('#7F899A', '#BEC1C4'), (128, 128), 'Image/AnswerSheet/DefaultPaperIcon.png')
write('sheet_peek.svg', PAPER % ('#FF6A00', '#FFB27A')
      + '<circle cx="92" cy="98" r="18" fill="#FFFFFF" stroke="#FF6A00" stroke-width="5"/>'
        '<circle cx="92" cy="98" r="6" fill="#FF6A00"/>',
      (128, 128), 'Image/AnswerSheet/PeekPaperIcon.png')
write('sheet_check.svg', PAPER % ('#03B5AD', '#8ADBD7')
      + '<path d="M74 96l12 12 22-24" fill="none" stroke="#03B5AD" stroke-width="7" stroke-linecap="round"/>',
      (128, 128), 'Image/AnswerSheet/CheckPaperIcon.png')
BUTTONS = (('Start', '开始'), ('Check', '收卷'), ('Finish', '结束'))
for name, label in BUTTONS:
    for state, colour in (('', '#FF6A00'), ('Hovered', '#FF8A33'), ('Pressed', '#E65F00')):
        write('sheet_%s%s.svg' % (name.lower(), state.lower()),
              '<rect width="208" height="64" rx="32" fill="%s"/>'
              '<text x="104" y="42" font-family="sans-serif" font-size="26" text-anchor="middle" '
              'fill="#FFFFFF">%s</text>' % (colour, label),
              (208, 64), 'Image/AnswerSheet/%sButton%s.png' % (name, state))
write('sheet_tip.svg',
      '<rect x="1" y="1" width="14" height="17" rx="2" fill="#FFFFFF" stroke="#2B363E" stroke-width="1.5"/>'
      '<path d="M4 6h8M4 9.5h8M4 13h5" stroke="#FF6A00" stroke-width="1.5" stroke-linecap="round"/>',
      (16, 19), 'Image/AnswerSheet/TipIcon.png')

# ---- likes tip: a thumb in a circle
write('likes_thumb.svg',
      '<circle cx="14" cy="14" r="14" fill="#FF6A00"/>'
      '<path d="M8 13h3v8H8zM12 13l3-6c1.5 0 2.3 1 2 2.5L16.5 12H20a1.5 1.5 0 0 1 1.5 1.8l-1.2 5.8A2 2 0 0 1 18.3 '
      '21H12z" fill="#FFFFFF"/>',
      (28, 28), 'Image/GiveLikes/icon_like.png')

with open(os.path.join(RESOURCES, 'tools.qrc'), 'w') as f:
    f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/">\n')
    for alias, path in entries:
        f.write('    <file alias="%s">%s</file>\n' % (alias, path))
    f.write('  </qresource>\n</RCC>\n')
