#!/usr/bin/env python3
"""Draws the login dialog's images into resources/Signin/ as SVG and rasterises them to PNG
with ffmpeg's SVG decoder (the code names them as PNG files). Also rewrites resources/signin.qrc.

Run from anywhere; it rewrites only the files it owns.
"""
import os
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
OUT = os.path.join(ROOT, "Signin")
FONT = "WenQuanYi Micro Hei"
SCALE = 2  # drawn at twice the widget size so the border image stays sharp


def svg(w, h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>'
            % (w * SCALE, h * SCALE, w, h, body))


def text(x, y, size, colour, content, anchor="start", weight="normal"):
    return ('<text x="%s" y="%s" font-family="%s" font-size="%s" font-weight="%s" fill="%s" '
            'text-anchor="%s">%s</text>' % (x, y, FONT, size, weight, colour, anchor, content))


def eye(slash):
    body = ('<path d="M1.5 10 Q10 2 18.5 10 Q10 18 1.5 10 Z" fill="none" stroke="%s" stroke-width="1.5"/>'
            '<circle cx="10" cy="10" r="2.8" fill="%s"/>') % (("#999999",) * 2 if slash else ("#FF6A00",) * 2)
    if slash:
        body += '<line x1="3.5" y1="16.5" x2="16.5" y2="3.5" stroke="#999999" stroke-width="1.5" stroke-linecap="round"/>'
    return svg(20, 20, body)


def back(colour):
    return svg(24, 24, '<path d="M15 5 L8 12 L15 19" fill="none" stroke="%s" stroke-width="2" '
                       'stroke-linecap="round" stroke-linejoin="round"/>' % colour)


IMAGES = {
    "btn_text_delete.png": svg(20, 20, '<circle cx="10" cy="10" r="8" fill="#CCCCCC"/>'
                                       '<path d="M7 7 L13 13 M13 7 L7 13" stroke="#FFFFFF" stroke-width="1.6" '
                                       'stroke-linecap="round"/>'),
    "icon_visible_checked.png": eye(True),
    "icon_visible_unchecked.png": eye(False),
    "warning-circle.png": svg(12, 12, '<circle cx="6" cy="6" r="5.5" fill="#F14242"/>'
                                      '<rect x="5.2" y="2.5" width="1.6" height="4.6" rx="0.8" fill="#FFFFFF"/>'
                                      '<circle cx="6" cy="9.1" r="0.9" fill="#FFFFFF"/>'),
    "wyxlogo.png": svg(164, 44, '<rect x="2" y="4" width="36" height="36" rx="9" fill="#FF6A00"/>'
                                '<circle cx="20" cy="22" r="9" fill="none" stroke="#FFFFFF" stroke-width="3.5"/>'
                                '<circle cx="20" cy="22" r="3" fill="#FFFFFF"/>'
                                + text(46, 30, 21, "#333333", "Orvane会议", weight="bold")),
    "btn_back_nor.png": back("#999999"),
    "btn_back_hover.png": back("#333333"),
    "btn_back_press.png": back("#FF6A00"),
    "word_signin_message.png": svg(110, 26, text(0, 21, 20, "#333333", "短信登录", weight="bold")),
    "word_signin_account.png": svg(110, 26, text(0, 21, 20, "#333333", "密码登录", weight="bold")),
    "word_signin_resetpassword.png": svg(110, 26, text(0, 21, 20, "#333333", "重置密码", weight="bold")),
    "wordbtn_signin_account.png": svg(84, 26, text(84, 18, 14, "#666666", "密码登录 ›", anchor="end")),
    "wordbtn_signin_message.png": svg(84, 26, text(84, 18, 14, "#666666", "短信登录 ›", anchor="end")),
    "icon_login_avatar.png": svg(100, 100, '<circle cx="50" cy="50" r="50" fill="#E8ECF2"/>'
                                          '<circle cx="50" cy="40" r="17" fill="#B8C2D0"/>'
                                          '<path d="M18 86 Q50 44 82 86 Q50 104 18 86 Z" fill="#B8C2D0"/>'),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, content in sorted(IMAGES.items()):
            src = os.path.join(tmp, name[:-4] + ".svg")
            with open(src, "w", encoding="utf-8") as f:
                f.write(content)
            subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", src,
                            "-pix_fmt", "rgba", os.path.join(OUT, name)], check=True)
    lines = ['<!DOCTYPE RCC><RCC version="1.0">', '    <qresource prefix="/Image/Login">']
    for name in sorted(IMAGES):
        lines.append('        <file alias="%s">Signin/%s</file>' % (name, name))
    lines += ['    </qresource>', '    <qresource prefix="/Signin">',
              '        <file alias="login.css">Signin/login.css</file>', '    </qresource>', '</RCC>', '']
    with open(os.path.join(ROOT, "signin.qrc"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
