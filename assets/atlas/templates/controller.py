"""The Torq controller, drawn from the front: the body with its two grips, the colour display
in the middle, the pad, the four face buttons, the two sticks and the shoulder buttons.

Coordinates are relative to the centre of the display, at full size; `draw` scales and
moves the whole controller. The background shows it at full size with the display exactly
where the program draws its 160 x 128 preview.
"""
from .common import AMBER

DISPLAY_W, DISPLAY_H = 160, 128

BODY = ("M0,-90 H140 C188,-92 228,-82 244,-48 C262,-8 268,52 254,104 C244,140 204,150 180,128 "
        "C162,112 142,100 112,100 H-112 C-142,100 -162,112 -180,128 C-204,150 -244,140 -254,104 "
        "C-268,52 -262,-8 -244,-48 C-228,-82 -188,-92 -140,-90 Z")

FACE = {"Y": (0, -22, "#f0bf22"), "A": (0, 22, "#3cb83c"), "X": (-22, 0, "#2f7fe4"), "B": (22, 0, "#e03a3a")}


def defs(prefix="c"):
    return (f'<linearGradient id="{prefix}Body" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#4a515b"/><stop offset="0.35" stop-color="#30353c"/>'
            '<stop offset="1" stop-color="#17191d"/></linearGradient>'
            f'<radialGradient id="{prefix}Sheen" cx="0.5" cy="0.05" r="0.75">'
            '<stop offset="0" stop-color="#ffffff" stop-opacity="0.22"/><stop offset="1" stop-color="#ffffff" stop-opacity="0"/>'
            '</radialGradient>'
            f'<linearGradient id="{prefix}Bezel" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#2a2e34"/><stop offset="1" stop-color="#050506"/></linearGradient>'
            f'<radialGradient id="{prefix}Stick" cx="0.45" cy="0.35" r="0.7">'
            '<stop offset="0" stop-color="#5a616b"/><stop offset="1" stop-color="#16181b"/></radialGradient>'
            f'<radialGradient id="{prefix}Well" cx="0.5" cy="0.5" r="0.5">'
            '<stop offset="0.6" stop-color="#050607"/><stop offset="1" stop-color="#24282e"/></radialGradient>'
            f'<filter id="{prefix}Shadow" x="-20%" y="-20%" width="140%" height="150%">'
            '<feGaussianBlur stdDeviation="9"/></filter>'
            f'<pattern id="{prefix}Grip" width="6" height="6" patternUnits="userSpaceOnUse">'
            '<circle cx="3" cy="3" r="1.1" fill="#000" fill-opacity="0.45"/></pattern>'
            f'<clipPath id="{prefix}Clip"><path d="{BODY}"/></clipPath>')


def _face_button(x, y, label, colour, prefix):
    return (f'<circle cx="{x}" cy="{y + 1.5}" r="11" fill="#000" opacity="0.55"/>'
            f'<circle cx="{x}" cy="{y}" r="10.5" fill="{colour}" stroke="#0b0c0e" stroke-width="1.2"/>'
            f'<circle cx="{x}" cy="{y - 2.5}" r="6.5" fill="#ffffff" opacity="0.22"/>'
            f'<text x="{x}" y="{y + 4.6}" font-family="Open Sans" font-weight="800" font-size="13" '
            f'fill="#ffffff" fill-opacity="0.92" text-anchor="middle">{label}</text>')


def _stick(x, y, prefix):
    return (f'<circle cx="{x}" cy="{y}" r="30" fill="url(#{prefix}Well)" stroke="#0b0c0e" stroke-width="1.5"/>'
            f'<circle cx="{x}" cy="{y + 3}" r="21" fill="#000" opacity="0.6"/>'
            f'<circle cx="{x}" cy="{y}" r="20" fill="url(#{prefix}Stick)" stroke="#0b0c0e" stroke-width="1.2"/>'
            f'<circle cx="{x}" cy="{y}" r="14" fill="none" stroke="#000" stroke-opacity="0.5" stroke-width="2"/>'
            f'<circle cx="{x}" cy="{y}" r="14" fill="none" stroke="#ffffff" stroke-opacity="0.1" stroke-width="0.8" '
            f'stroke-dasharray="1.5 1.5"/>')


def _pad(x, y):
    arm = 9
    length = 27
    path = (f"M{x - arm},{y - length} H{x + arm} V{y - arm} H{x + length} V{y + arm} H{x + arm} V{y + length} "
            f"H{x - arm} V{y + arm} H{x - length} V{y - arm} H{x - arm} Z")
    arrows = ""
    for dx, dy in ((0, -1), (0, 1), (-1, 0), (1, 0)):
        tip_x, tip_y = x + dx * 22, y + dy * 22
        base_x, base_y = x + dx * 15, y + dy * 15
        arrows += (f'<path d="M{tip_x},{tip_y} L{base_x - dy * 4},{base_y - dx * 4} L{base_x + dy * 4},{base_y + dx * 4} Z" '
                   f'fill="#000" opacity="0.55"/>')
    return (f'<circle cx="{x}" cy="{y}" r="34" fill="#000" opacity="0.28"/>'
            f'<path d="{path}" transform="translate(0,2)" fill="#000" opacity="0.6"/>'
            f'<path d="{path}" fill="#3b4048" stroke="#0b0c0e" stroke-width="1.3"/>'
            f'<path d="M{x - arm + 1},{y - length + 1} H{x + arm - 1}" stroke="#ffffff" stroke-opacity="0.25"/>'
            f'<circle cx="{x}" cy="{y}" r="5" fill="#000" opacity="0.35"/>' + arrows)


def draw(cx, cy, scale=1.0, prefix="c", display_fill="#000000", display_content="", brand=True):
    """The controller with its display centre at (cx, cy)."""
    shoulders = ""
    for side in (-1, 1):
        x = side * 175
        shoulders += (f'<path d="M{x - 62},-80 C{x - 50},-102 {x + 50},-102 {x + 62},-80 Z" fill="#1f2227" '
                      f'stroke="#0b0c0e" stroke-width="1.5"/>'
                      f'<path d="M{x - 48},-92 C{x - 30},-99 {x + 30},-99 {x + 48},-92" fill="none" '
                      f'stroke="#ffffff" stroke-opacity="0.18" stroke-width="1.2"/>')
    grips = ""
    for side in (-1, 1):
        grips += (f'<path d="M{side * 200},20 C{side * 250},30 {side * 258},80 {side * 246},110 '
                  f'C{side * 236},134 {side * 206},138 {side * 186},120 Z" fill="url(#{prefix}Grip)"/>')
    small = ""
    for side, glyph in ((-1, "M-3,-3 L3,0 L-3,3 Z"), (1, "M-3,-3 L3,0 L-3,3 Z")):
        x = side * 108
        small += (f'<rect x="{x - 9}" y="-49" width="18" height="8" rx="4" fill="#15171a" stroke="#000" stroke-width="1"/>'
                  f'<rect x="{x - 7}" y="-48" width="14" height="3" rx="1.5" fill="#ffffff" opacity="0.12"/>')
    half_w, half_h = DISPLAY_W / 2, DISPLAY_H / 2
    bezel = (f'<rect x="{-half_w - 12}" y="{-half_h - 12}" width="{DISPLAY_W + 24}" height="{DISPLAY_H + 24}" rx="12" '
             f'fill="url(#{prefix}Bezel)" stroke="#000" stroke-width="1.5"/>'
             f'<rect x="{-half_w - 11}" y="{-half_h - 11}" width="{DISPLAY_W + 22}" height="{DISPLAY_H + 22}" rx="11" '
             f'fill="none" stroke="#ffffff" stroke-opacity="0.16" stroke-width="1"/>'
             f'<rect x="{-half_w - 1}" y="{-half_h - 1}" width="{DISPLAY_W + 2}" height="{DISPLAY_H + 2}" '
             f'fill="{display_fill}" stroke="#3a4048" stroke-width="1"/>'
             f'{display_content}')
    # The window's own controller hides its name under the drag-and-drop panel, which fades
    # in over it: drawn there, the name would show through for the frames of every fade.
    brand = ('' if not brand else '<text x="0" y="88" font-family="Open Sans" font-weight="800" font-style="italic" font-size="13" '
             f'letter-spacing="3" fill="{AMBER}" fill-opacity="0.85" text-anchor="middle">TORQ</text>')
    leds = "".join(f'<circle cx="{-18 + i * 12}" cy="{-half_h - 6}" r="1.6" fill="{AMBER if i == 0 else "#3d434b"}"/>'
                   for i in range(4))
    face = "".join(_face_button(175 + dx, -20 + dy, label, colour, prefix) for label, (dx, dy, colour) in FACE.items())
    return (f'<g transform="translate({cx},{cy}) scale({scale})">'
            f'<path d="{BODY}" transform="translate(0,16)" fill="#000" opacity="0.7" filter="url(#{prefix}Shadow)"/>'
            f'{shoulders}'
            f'<path d="{BODY}" fill="url(#{prefix}Body)" stroke="#0a0b0d" stroke-width="2"/>'
            f'<g clip-path="url(#{prefix}Clip)"><path d="{BODY}" fill="url(#{prefix}Sheen)"/>{grips}</g>'
            f'<path d="M-136,-86 H136 C184,-88 222,-78 238,-46" fill="none" stroke="#ffffff" stroke-opacity="0.22" '
            f'stroke-width="1.5"/>'
            f'<path d="M-136,-86 C-184,-88 -222,-78 -238,-46" fill="none" stroke="#ffffff" stroke-opacity="0.22" '
            f'stroke-width="1.5"/>'
            f'{bezel}{leds}{small}{brand}'
            f'{_pad(-175, -20)}{face}{_stick(-128, 66, prefix)}{_stick(128, 66, prefix)}'
            f'</g>')
