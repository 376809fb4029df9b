"""The ten 54 x 54 feature icons: white symbols with a dark edge and shadow, so that they
read on every frame colour, from white to black camouflage. The "dim" look is the same
symbol greyed out."""
import math

from .common import document, text

CENTRE = 27.0


def _gear():
    teeth, outer, inner, hole = 9, 17.0, 12.5, 5.5
    points = []
    for tooth in range(teeth):
        base = tooth * 2 * math.pi / teeth
        for angle, radius in ((-0.17, inner), (-0.11, outer), (0.11, outer), (0.17, inner)):
            a = base + angle * 2 * math.pi / teeth * 2.2
            points.append((CENTRE + radius * math.cos(a), CENTRE + radius * math.sin(a)))
    path = "M" + " L".join(f"{x:.2f},{y:.2f}" for x, y in points) + "Z"
    path += (f"M{CENTRE + hole},{CENTRE} A{hole},{hole} 0 1,0 {CENTRE - hole},{CENTRE} "
             f"A{hole},{hole} 0 1,0 {CENTRE + hole},{CENTRE}Z")
    return f'<path d="{path}" fill="#fff" fill-rule="evenodd"/>'


def _crosshair():
    return ('<circle cx="27" cy="27" r="13" fill="none" stroke="#fff" stroke-width="3.2"/>'
            '<path d="M27,8 V19 M27,35 V46 M8,27 H19 M35,27 H46" stroke="#fff" stroke-width="3.2" '
            'stroke-linecap="round"/>'
            '<circle cx="27" cy="27" r="2.6" fill="#ff4b3a"/>')


PISTOL_BODY = ("M8,14 H39.5 Q41,14 41,15.5 V21 Q41,22.5 39.5,22.5 H8 Q6.5,22.5 6.5,21 V15.5 Q6.5,14 8,14 Z "
               "M11,22 H21 L18.6,38.8 Q18.3,40.5 16.6,40.5 H10.4 Q8.6,40.5 8.9,38.7 Z")
PISTOL_GUARD = "M21,22 V26.5 Q21,29.8 24.3,29.8 H26.3 Q28.6,29.8 28.6,27.5 V22"


def _pistol(dx=0.0, dy=0.0, scale=1.0):
    return (f'<g transform="translate({dx},{dy}) scale({scale})">'
            f'<path d="{PISTOL_BODY}" fill="#fff"/>'
            f'<path d="{PISTOL_GUARD}" fill="none" stroke="#fff" stroke-width="2.2"/>'
            f'<path d="M23.4,22.5 Q24.6,25.2 23.6,27.6" fill="none" stroke="#fff" stroke-width="1.7" stroke-linecap="round"/>'
            f'<path d="M28,16.5 H38.5 M28,19.8 H38.5" stroke="#000" stroke-opacity="0.35" stroke-width="1.1"/></g>')


def _bullet(x, y):
    return (f'<path d="M{x},{y + 5} C{x},{y + 1.5} {x + 1.6},{y} {x + 2.2},{y} '
            f'C{x + 2.8},{y} {x + 4.4},{y + 1.5} {x + 4.4},{y + 5} V{y + 12} H{x} Z" fill="#fff"/>'
            f'<rect x="{x - 0.4}" y="{y + 12.4}" width="5.2" height="1.8" rx="0.4" fill="#fff"/>')


def _pistol_with_bullets():
    return _pistol(-2.5, 1.5) + _bullet(40.5, 27) + _bullet(46.3, 27)


def _gamepad(cx, cy, scale):
    body = ("M-13,-6 C-10,-8.5 -5,-8 -3,-6.5 H3 C5,-8 10,-8.5 13,-6 C16.5,-2.5 18.5,6 17,9.5 "
            "C15.5,12.5 12,11.5 9.5,8 L7.5,5.5 H-7.5 L-9.5,8 C-12,11.5 -15.5,12.5 -17,9.5 "
            "C-18.5,6 -16.5,-2.5 -13,-6 Z")
    details = ("M-11.5,-1.2 H-9.6 V-3.1 H-7.4 V-1.2 H-5.5 V1 H-7.4 V2.9 H-9.6 V1 H-11.5 Z")
    return (f'<g transform="translate({cx},{cy}) scale({scale})">'
            f'<path d="{body}" fill="#fff"/>'
            f'<path d="{details}" fill="#000" opacity="0.55"/>'
            f'<circle cx="8.5" cy="-2" r="1.6" fill="#000" opacity="0.55"/>'
            f'<circle cx="11.5" cy="0.8" r="1.6" fill="#000" opacity="0.55"/></g>')


def _rumble():
    arcs = ""
    for side in (-1, 1):
        for radius, width in ((20.5, 2.6), (25.0, 2.2)):
            x0 = CENTRE + side * radius * math.cos(math.radians(35))
            y0 = CENTRE - radius * math.sin(math.radians(35))
            y1 = CENTRE + radius * math.sin(math.radians(35))
            sweep = 1 if side > 0 else 0
            arcs += (f'<path d="M{x0:.2f},{y0:.2f} A{radius},{radius} 0 0,{sweep} {x0:.2f},{y1:.2f}" '
                     f'fill="none" stroke="#fff" stroke-width="{width}" stroke-linecap="round"/>')
    return _gamepad(27, 27.5, 0.95) + arcs


def _ab_swap():
    return (text(15, 25, "A", 17, 800, "#fff", "middle") +
            text(39, 45, "B", 17, 800, "#fff", "middle") +
            '<path d="M25,10.5 C33,8 40,11 42,19" fill="none" stroke="#fff" stroke-width="2.8" stroke-linecap="round"/>'
            '<path d="M37.5,17.5 L42.3,22.8 L46.2,16.4 Z" fill="#fff"/>'
            '<path d="M29,43.5 C21,46 14,43 12,35" fill="none" stroke="#fff" stroke-width="2.8" stroke-linecap="round"/>'
            '<path d="M16.5,36.5 L11.7,31.2 L7.8,37.6 Z" fill="#fff"/>')


def _up_down():
    return ('<path d="M27,7 L39,20 H31.5 V34 H39 L27,47 L15,34 H22.5 V20 H15 Z" fill="#fff" '
            'stroke-linejoin="round"/>')


def _minus_plus():
    return ('<rect x="7" y="24.5" width="15" height="5" rx="1.5" fill="#fff"/>'
            '<rect x="32" y="24.5" width="15" height="5" rx="1.5" fill="#fff"/>'
            '<rect x="37" y="19.5" width="5" height="15" rx="1.5" fill="#fff"/>'
            '<path d="M27,14 V40" stroke="#fff" stroke-width="1.6" stroke-dasharray="2.4 2.2" opacity="0.8"/>')


def _hand():
    fingers = ""
    for x, top in ((17.0, 13.0), (22.2, 9.5), (27.4, 10.0), (32.6, 13.5)):
        fingers += f'<rect x="{x}" y="{top}" width="4.6" height="{28 - top}" rx="2.3" fill="#fff"/>'
    thumb = '<rect x="8" y="24" width="4.8" height="15" rx="2.4" transform="rotate(-38 10.4 31.5)" fill="#fff"/>'
    palm = '<path d="M16.4,24 H37.8 V37 C37.8,43 33.5,47 27.5,47 H25 C19.6,47 16.4,43 16.4,37 Z" fill="#fff"/>'
    letter = text(27.2, 43.2, "L", 15, 800, "#1b1e22", "middle")
    return fingers + thumb + palm + letter


def _camera():
    return ('<path d="M19,16 L21.5,12 H32.5 L35,16 H42 C44,16 45.5,17.5 45.5,19.5 V38 C45.5,40 44,41.5 42,41.5 '
            'H12 C10,41.5 8.5,40 8.5,38 V19.5 C8.5,17.5 10,16 12,16 Z" fill="#fff"/>'
            '<circle cx="27" cy="28.5" r="9" fill="#1b1e22"/>'
            '<circle cx="27" cy="28.5" r="6.2" fill="#fff"/>'
            '<circle cx="27" cy="28.5" r="3.4" fill="#1b1e22"/>'
            '<circle cx="25.6" cy="27.1" r="1.1" fill="#fff"/>'
            '<rect x="12" y="19" width="5" height="3" rx="1" fill="#1b1e22"/>')


def _auto_pistol():
    return _pistol(8.5, -4.5, 0.82) + text(27, 45, "AUTO", 11, 800, "#fff", "middle", spacing=0.6)


SYMBOLS = {
    "gear": _gear, "crosshair": _crosshair, "pistol": _pistol_with_bullets, "rumble": _rumble,
    "ab_swap": _ab_swap, "up_down": _up_down, "minus_plus": _minus_plus, "hand": _hand,
    "camera": _camera, "auto_pistol": _auto_pistol,
}


def icon(width, height, params):
    symbol = SYMBOLS[params["name"]]()
    dim = params.get("look") == "dim"
    # A dark outline (the symbol's alpha grown by a pixel) and a soft shadow under it keep the
    # white symbol readable on light frames too.
    defs = ('<filter id="edge" x="-20%" y="-20%" width="140%" height="140%" color-interpolation-filters="sRGB">'
            '<feMorphology in="SourceAlpha" operator="dilate" radius="1" result="grown"/>'
            '<feGaussianBlur in="grown" stdDeviation="1.3" result="soft"/>'
            '<feOffset in="soft" dx="0" dy="1.2" result="shadow"/>'
            '<feComponentTransfer in="shadow" result="shadowA"><feFuncA type="linear" slope="0.75"/></feComponentTransfer>'
            '<feFlood flood-color="#000000" flood-opacity="0.7"/>'
            '<feComposite in2="grown" operator="in" result="outline"/>'
            '<feMerge><feMergeNode in="shadowA"/><feMergeNode in="outline"/><feMergeNode in="SourceGraphic"/></feMerge>'
            '</filter>')
    opacity = ' opacity="0.45"' if dim else ""
    return document(width, height, f'<g filter="url(#edge)"{opacity}>{symbol}</g>', defs)
