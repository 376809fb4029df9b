"""The large pictures: the main screen's background with the controller, the Drag and Drop
panel, the connect, wait and update notices, the logo, and the pictures of the editor pages."""
from . import controller
from .common import AMBER, AMBER_DARK, document, text, measure
from .controls import FACE_BUTTON_COLOURS

DISPLAY_X, DISPLAY_Y = 435, 37       # where the program draws the 160 x 128 display preview
LOWER_PANEL_Y = 262                  # top of the plain lower panel of the background


def background(width, height, params):
    cx = DISPLAY_X + controller.DISPLAY_W / 2
    cy = DISPLAY_Y + controller.DISPLAY_H / 2
    defs = (controller.defs() +
            '<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#262b33"/>'
            '<stop offset="1" stop-color="#14171b"/></linearGradient>'
            f'<radialGradient id="spot" cx="{cx}" cy="{cy + 10}" r="430" gradientUnits="userSpaceOnUse" '
            'gradientTransform="translate(0,60) scale(1,0.55) translate(0,-60)">'
            '<stop offset="0" stop-color="#55657a" stop-opacity="0.55"/><stop offset="1" stop-color="#55657a" stop-opacity="0"/>'
            '</radialGradient>'
            # The lower panel: a fine woven texture, like the carbon fibre of a controller shell.
            '<pattern id="weave" width="6" height="6" patternUnits="userSpaceOnUse">'
            '<rect width="6" height="6" fill="#1a1d21"/>'
            '<rect width="3" height="3" fill="#202429"/><rect x="3" y="3" width="3" height="3" fill="#202429"/>'
            '<rect y="0" width="3" height="1" fill="#262a30"/><rect x="3" y="3" width="1" height="3" fill="#262a30"/>'
            '</pattern>'
            '<linearGradient id="panelShade" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#000" stop-opacity="0.05"/>'
            '<stop offset="1" stop-color="#000" stop-opacity="0.45"/></linearGradient>'
            '<linearGradient id="titleBar" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#0f1114"/>'
            '<stop offset="1" stop-color="#1b1f24"/></linearGradient>'
            '<linearGradient id="footer" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#111316"/>'
            '<stop offset="1" stop-color="#0a0b0d"/></linearGradient>')
    body = (f'<rect width="{width}" height="{height}" fill="url(#sky)"/>'
            f'<rect width="{width}" height="{LOWER_PANEL_Y}" fill="url(#spot)"/>'
            # The lower panel, with a bevelled top edge and a footer strip for the logo and actions.
            f'<rect y="{LOWER_PANEL_Y}" width="{width}" height="{height - LOWER_PANEL_Y}" fill="url(#weave)"/>'
            f'<rect y="{LOWER_PANEL_Y}" width="{width}" height="{height - LOWER_PANEL_Y}" fill="url(#panelShade)"/>'
            f'<rect y="{LOWER_PANEL_Y - 2}" width="{width}" height="2" fill="#000"/>'
            f'<rect y="{LOWER_PANEL_Y}" width="{width}" height="1" fill="#4a525d"/>'
            f'<rect y="{LOWER_PANEL_Y + 1}" width="{width}" height="3" fill="{AMBER}" opacity="0.12"/>'
            f'<rect y="538" width="{width}" height="{height - 538}" fill="url(#footer)"/>'
            f'<rect y="537" width="{width}" height="1" fill="#000"/>'
            f'<rect y="538" width="{width}" height="1" fill="#2e343c"/>'
            # Title band: the window is dragged by it.
            f'<rect width="{width}" height="27" fill="url(#titleBar)"/>'
            f'<rect y="27" width="{width}" height="1" fill="#000"/>'
            f'<rect y="28" width="{width}" height="1" fill="#ffffff" opacity="0.05"/>'
            + text(62, 18, "TORQ CUSTOMIZER", 11, 700, "#7f8994", spacing=2.2) +
            controller.draw(cx, cy, brand=False))
    return document(width, height, body, defs)


def drag_and_drop_panel(width, height, params):
    # The arrow sits under the display's centre: the panel is drawn at x 461, the display
    # centre is at x 515.
    arrow_x = 515 - 461
    tray = (146, 176, 330, 140)
    defs = ('<linearGradient id="panel" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#2a3038" stop-opacity="0.94"/>'
            '<stop offset="1" stop-color="#1a1d22" stop-opacity="0.94"/></linearGradient>'
            '<linearGradient id="head" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#3a424d"/>'
            '<stop offset="1" stop-color="#2a3038"/></linearGradient>'
            f'<linearGradient id="arrow" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffd35c"/>'
            f'<stop offset="1" stop-color="{AMBER_DARK}"/></linearGradient>'
            '<filter id="inner" x="-5%" y="-5%" width="110%" height="110%"><feGaussianBlur stdDeviation="2"/></filter>'
            '<clipPath id="panelClip"><rect x="1" y="1" width="516" height="329" rx="12"/></clipPath>')
    tx, ty, tw, th = tray
    dots = "".join(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="2" fill="{AMBER}" fill-opacity="{o:.2f}"/>'
                   for x, y, o in _dotted_curve((tx - 6, ty + th / 2), (arrow_x, 64), 15))
    body = ('<rect x="1" y="1" width="516" height="329" rx="12" fill="url(#panel)" stroke="#4a525d" stroke-width="1.5"/>'
            '<g clip-path="url(#panelClip)">'
            '<rect x="0" y="0" width="518" height="52" fill="url(#head)"/>'
            '<rect x="0" y="52" width="518" height="1" fill="#000"/><rect x="0" y="53" width="518" height="1" fill="#ffffff" opacity="0.06"/>'
            '</g>'
            f'<path d="M{arrow_x},3 L{arrow_x + 19},24 H{arrow_x + 8} V48 H{arrow_x - 8} V24 H{arrow_x - 19} Z" '
            f'fill="url(#arrow)" stroke="#3a2400" stroke-width="1.2" stroke-linejoin="round"/>'
            + text(arrow_x + 32, 27, "DRAG AND DROP", 19, 800, "#ffffff", italic=True, spacing=1.5)
            + text(arrow_x + 33, 44, "Pick a function below and drop it on a slot of the display", 11, 600, "#aab3be")
            + dots +
            f'<rect x="{tx}" y="{ty}" width="{tw}" height="{th}" rx="10" fill="#0d0f12" stroke="#000" stroke-width="1"/>'
            f'<rect x="{tx}" y="{ty}" width="{tw}" height="{th}" rx="10" fill="none" stroke="#000" stroke-width="4" '
            f'opacity="0.8" filter="url(#inner)"/>'
            f'<rect x="{tx + 0.5}" y="{ty + 0.5}" width="{tw - 1}" height="{th - 1}" rx="10" fill="none" '
            f'stroke="#ffffff" stroke-opacity="0.07"/>'
            f'<rect x="119" y="124" width="{tx + tw - 119}" height="2" fill="{AMBER}" opacity="0.8"/>'
            f'<rect x="119" y="126" width="{tx + tw - 119}" height="1" fill="#000" opacity="0.6"/>')
    return document(width, height, body, defs)


def _dotted_curve(start, end, count):
    (x0, y0), (x1, y1) = start, end
    cx, cy = x1 - 10, y0 + 10
    points = []
    for i in range(count):
        t = (i + 0.5) / count
        x = (1 - t) ** 2 * x0 + 2 * (1 - t) * t * cx + t * t * x1
        y = (1 - t) ** 2 * y0 + 2 * (1 - t) * t * cy + t * t * y1
        points.append((x, y, 0.25 + 0.6 * t))
    return points



def connect_controller(width, height, params):
    scale = 0.42
    cx, cy = width / 2, 62
    content = (f'<rect x="-80" y="-64" width="160" height="128" fill="#0b1320"/>'
               f'<path d="M0,-34 V30 M0,-34 L-9,-20 M0,-34 L9,-20 M0,0 L-22,-16 V-26 M0,10 L22,-6 V-16" '
               f'fill="none" stroke="{AMBER}" stroke-width="5" stroke-linecap="round" stroke-linejoin="round" opacity="0.9"/>'
               f'<circle cx="0" cy="36" r="8" fill="{AMBER}" opacity="0.9"/>'
               f'<rect x="-28" y="-32" width="12" height="12" fill="{AMBER}" opacity="0.9"/>'
               f'<circle cx="22" cy="-22" r="6" fill="{AMBER}" opacity="0.9"/>')
    cable_top = cy - 100 * scale
    defs = (controller.defs("k") +
            '<linearGradient id="plug" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#9aa2ab"/>'
            '<stop offset="0.5" stop-color="#e6e9ed"/><stop offset="1" stop-color="#7a828b"/></linearGradient>')
    cable = (f'<path d="M{cx},{cable_top + 2} C{cx},{cable_top - 30} {cx + 150},{cable_top + 40} {cx + 170},{cable_top - 2}" '
             f'fill="none" stroke="#0b0c0e" stroke-width="6" stroke-linecap="round"/>'
             f'<path d="M{cx},{cable_top + 2} C{cx},{cable_top - 30} {cx + 150},{cable_top + 40} {cx + 170},{cable_top - 2}" '
             f'fill="none" stroke="#3a4048" stroke-width="3.5" stroke-linecap="round"/>')
    plug_x, plug_y = cx + 170, cable_top - 2
    plug = (f'<g transform="translate({plug_x},{plug_y}) rotate(-62)">'
            f'<rect x="-7" y="-6" width="14" height="22" rx="3" fill="#2a2e34" stroke="#0b0c0e" stroke-width="1"/>'
            f'<rect x="-6" y="-20" width="12" height="15" fill="url(#plug)" stroke="#50565e" stroke-width="0.8"/>'
            f'<rect x="-3.5" y="-17" width="2.5" height="3" fill="#2a2e34"/><rect x="1" y="-17" width="2.5" height="3" fill="#2a2e34"/>'
            f'</g>')
    words = "PLEASE CONNECT CONTROLLER"
    natural = measure(words, 24, 800, italic=True)
    spacing = max(0.0, (width - 24 - natural) / (len(words) - 1))
    body = (cable + plug + controller.draw(cx, cy, scale, "k", "#0b1320", content) +
            text(width / 2 + 1, 165, words, 24, 800, "#000", "middle", italic=True, spacing=spacing, extra='opacity="0.6"') +
            text(width / 2, 164, words, 24, 800, "#ffffff", "middle", italic=True, spacing=spacing) +
            f'<rect x="{width / 2 - 60}" y="173" width="120" height="3" rx="1.5" fill="{AMBER}"/>')
    return document(width, height, body, defs)


def _warning_triangle(x, y, size):
    h = size * 0.87
    return (f'<path d="M{x},{y} L{x + size / 2},{y + h} L{x - size / 2},{y + h} Z" transform="translate(0,3)" '
            f'fill="#000" opacity="0.5"/>'
            f'<path d="M{x},{y} L{x + size / 2},{y + h} L{x - size / 2},{y + h} Z" fill="url(#amber)" '
            f'stroke="#3a2400" stroke-width="{size / 40:.2f}" stroke-linejoin="round"/>'
            f'<rect x="{x - size * 0.045}" y="{y + h * 0.33}" width="{size * 0.09}" height="{h * 0.36}" rx="{size * 0.03}" fill="#1a1200"/>'
            f'<circle cx="{x}" cy="{y + h * 0.83}" r="{size * 0.055}" fill="#1a1200"/>')


AMBER_GRADIENT = ('<linearGradient id="amber" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffd35c"/>'
                  '<stop offset="1" stop-color="#e08a00"/></linearGradient>')


def updating_warning(width, height, params):
    body = (_warning_triangle(58, 10, 100) +
            text(128, 50, "UPDATING CONTROLLER", 26, 800, "#ffffff", italic=True) +
            text(129, 80, "Please follow on screen instructions", 17, 600, "#c3cad3") +
            f'<rect x="129" y="92" width="70" height="3" rx="1.5" fill="{AMBER}"/>')
    return document(width, height, body, AMBER_GRADIENT)


def warning_small(width, height, params):
    return document(width, height, _warning_triangle(8, 1, 15), AMBER_GRADIENT)


def please_wait(width, height, params):
    words = "Please Wait"
    size = 26
    while measure(words, size, 800, italic=True) > width - 6:
        size -= 1
    return document(width, height,
                    text(width / 2 + 1, height - 6, words, size, 800, "#000", "middle", italic=True, extra='opacity="0.6"') +
                    text(width / 2, height - 7, words, size, 800, "#ffffff", "middle", italic=True))


def logo(width, height, params):
    defs = ('<linearGradient id="ink" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffffff"/>'
            '<stop offset="1" stop-color="#c9d0d8"/></linearGradient>' + AMBER_GRADIENT)
    word_end = 38 + measure("TORQ", 30, 800, italic=True) + 4
    room = width - 2 - (word_end + 4)
    # The two small lines share the room right of the word, each spaced out to fill it.
    lines = ""
    for words, size, weight, colour, baseline in (("CUSTOMIZER", 10, 800, AMBER, 20),
                                                   ("CONTROLLER SETUP", 7, 700, "#8d96a1", 31)):
        natural = measure(words, size, weight)
        spacing = max(0.0, (room - natural) / (len(words) - 1))
        lines += text(word_end + 4, baseline, words, size, weight, colour, spacing=spacing)
    body = ('<path d="M4,33 L22,5 H30 L12,33 Z" fill="url(#amber)"/>'
            '<path d="M16,33 L34,5 H38 L20,33 Z" fill="url(#amber)" opacity="0.6"/>'
            + text(38, 28, "TORQ", 30, 800, "#000", italic=True, extra='opacity="0.6" transform="translate(1,1)"')
            + text(38, 28, "TORQ", 30, 800, "url(#ink)", italic=True)
            + lines)
    return document(width, height, body, defs)


def display_side_bar(width, height, params):
    """The strip at the right of the controller's display: the brand and the four slot lights."""
    lights = "".join(f'<circle cx="14.5" cy="{60 + i * 9}" r="2.6" fill="{AMBER if i == 0 else "#3a4048"}"/>'
                     for i in range(4))
    body = ('<rect x="0.5" y="0.5" width="28" height="98" rx="5" fill="#15181c" stroke="#3a4048"/>'
            '<rect x="2" y="2" width="25" height="20" rx="4" fill="#ffffff" opacity="0.05"/>'
            + text(0, 0, "TORQ", 13, 800, AMBER, "middle", italic=True, spacing=1.5,
                   extra='transform="translate(19.5,28) rotate(-90)"')
            + lights +
            '<path d="M9,93 H20 M14.5,88 V96" stroke="#5b636c" stroke-width="1.4" stroke-linecap="round"/>')
    return document(width, height, body)


def stick_reverse(width, height, params):
    """An analog stick seen from above at an angle, with the up/down arrow of the Y axis."""
    defs = ('<radialGradient id="cap" cx="0.45" cy="0.35" r="0.7"><stop offset="0" stop-color="#6a727d"/>'
            '<stop offset="1" stop-color="#1d2024"/></radialGradient>'
            '<linearGradient id="shaft" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#2a2e33"/>'
            '<stop offset="0.5" stop-color="#5a616a"/><stop offset="1" stop-color="#2a2e33"/></linearGradient>'
            + AMBER_GRADIENT)
    body = ('<ellipse cx="52" cy="72" rx="44" ry="17" fill="#000" opacity="0.55"/>'
            '<ellipse cx="52" cy="68" rx="44" ry="17" fill="#2a2e34" stroke="#0b0c0e" stroke-width="1.5"/>'
            '<ellipse cx="52" cy="66" rx="34" ry="12" fill="#101215"/>'
            '<rect x="45" y="40" width="14" height="27" fill="url(#shaft)"/>'
            '<ellipse cx="52" cy="38" rx="29" ry="13" fill="#0b0c0e"/>'
            '<ellipse cx="52" cy="35" rx="29" ry="13" fill="url(#cap)" stroke="#0b0c0e" stroke-width="1.2"/>'
            '<ellipse cx="52" cy="34" rx="19" ry="8" fill="none" stroke="#000" stroke-opacity="0.45" stroke-width="2"/>'
            '<path d="M117,6 L131,22 H122.5 V68 H131 L117,84 L103,68 H111.5 V22 H103 Z" fill="url(#amber)" '
            'stroke="#3a2400" stroke-width="1.2" stroke-linejoin="round"/>'
            + text(133, 96, "Y", 12, 800, "#c3cad3", "end"))
    return document(width, height, body, defs)


def _mini_stick(x, y, label):
    return (f'<circle cx="{x}" cy="{y}" r="23" fill="#15171a" stroke="#0b0c0e" stroke-width="1.2"/>'
            f'<circle cx="{x}" cy="{y + 2}" r="16" fill="#000" opacity="0.6"/>'
            f'<circle cx="{x}" cy="{y}" r="15" fill="url(#stick)" stroke="#0b0c0e"/>'
            + text(x, y + 5, label, 14, 800, "#e3e7ec", "middle"))


def _mini_face(x, y):
    out = ""
    for label, (dx, dy) in (("Y", (0, -17)), ("A", (0, 17)), ("X", (-17, 0)), ("B", (17, 0))):
        colour = FACE_BUTTON_COLOURS[label]
        out += (f'<circle cx="{x + dx}" cy="{y + dy + 1}" r="9.5" fill="#000" opacity="0.5"/>'
                f'<circle cx="{x + dx}" cy="{y + dy}" r="9" fill="{colour}" stroke="#0b0c0e"/>'
                + text(x + dx, y + dy + 4, label, 11, 800, "#ffffff", "middle"))
    return out


def _mini_pad(x, y):
    arm, length = 7.5, 22
    path = (f"M{x - arm},{y - length} H{x + arm} V{y - arm} H{x + length} V{y + arm} H{x + arm} V{y + length} "
            f"H{x - arm} V{y + arm} H{x - length} V{y - arm} H{x - arm} Z")
    return (f'<path d="{path}" transform="translate(0,1.5)" fill="#000" opacity="0.5"/>'
            f'<path d="{path}" fill="#4a5059" stroke="#0b0c0e" stroke-width="1.2"/>'
            f'<circle cx="{x}" cy="{y}" r="4" fill="#000" opacity="0.3"/>')


def _mini_shoulders(x, y, side):
    bumper, trigger = ("LB", "LT") if side < 0 else ("RB", "RT")
    return (f'<rect x="{x - 36}" y="{y - 23}" width="72" height="20" rx="9" fill="#3a4048" stroke="#0b0c0e"/>'
            + text(x, y - 8, trigger, 13, 800, "#e3e7ec", "middle") +
            f'<rect x="{x - 42}" y="{y + 1}" width="84" height="20" rx="6" fill="#2a2e34" stroke="#0b0c0e"/>'
            + text(x, y + 16, bumper, 13, 800, "#e3e7ec", "middle"))


def left_handed_swaps(width, height, params):
    """Three rows, each a group on the left that trades places with its partner on the right;
    the page puts a check box on each row's middle."""
    defs = ('<radialGradient id="stick" cx="0.45" cy="0.35" r="0.7"><stop offset="0" stop-color="#5a616b"/>'
            '<stop offset="1" stop-color="#16181b"/></radialGradient>')
    body = ""
    for row, y in enumerate((33, 108, 183)):
        body += (f'<rect x="2" y="{y - 26}" width="{width - 4}" height="52" rx="10" fill="#ffffff" '
                 f'fill-opacity="{0.04 if row % 2 == 0 else 0.02}"/>')
        for direction in (-1, 1):
            ay = y - 12 if direction > 0 else y + 12
            x0, x1 = (128, 178) if direction > 0 else (178, 128)
            body += (f'<path d="M{x0},{ay} H{x1 - 6 * direction}" stroke="{AMBER}" stroke-width="2"/>'
                     f'<path d="M{x1},{ay} L{x1 - 7 * direction},{ay - 4.5} L{x1 - 7 * direction},{ay + 4.5} Z" fill="{AMBER}"/>')
    body += _mini_pad(66, 33) + _mini_face(240, 33)
    body += _mini_stick(66, 108, "L") + _mini_stick(240, 108, "R")
    body += _mini_shoulders(66, 183, -1) + _mini_shoulders(240, 183, 1)
    return document(width, height, body, defs)


# Call-out circles of the remapping picture, as (centre x, centre y) in the picture; the page
# hit-tests the same places.
REMAP_LEFT_Y = (17.5, 48.5, 78.5, 108.5, 141.5, 171.5, 201.5)


def remap_controller(width, height, params):
    """The controller as an outline, with a numbered call-out circle for each button it can
    remap: seven on the left (LT, LB, LS, pad left, up, down, right) and seven on the right
    (RB, RT, Y, B, X, A, RS)."""
    scale = 0.36
    cx, cy = 135, 104

    def at(x, y):
        return cx + x * scale, cy + y * scale

    outline = (f'<g transform="translate({cx},{cy}) scale({scale})">'
               f'<path d="{controller.BODY}" fill="#1a1d22" stroke="#aab3be" stroke-width="{2.2 / scale:.2f}"/>'
               f'<rect x="-92" y="-76" width="184" height="152" rx="12" fill="#0b0c0e" stroke="#6d7681" stroke-width="{1.5 / scale:.2f}"/>'
               f'<path d="M-237,-80 C-225,-102 -125,-102 -113,-80 M113,-80 C125,-102 225,-102 237,-80" fill="none" '
               f'stroke="#aab3be" stroke-width="{2 / scale:.2f}"/>'
               f'<path d="M-184,-47 H-166 V-29 H-148 V-11 H-166 V7 H-184 V-11 H-202 V-29 H-184 Z" fill="none" '
               f'stroke="#aab3be" stroke-width="{1.8 / scale:.2f}"/>'
               + "".join(f'<circle cx="{175 + dx}" cy="{-20 + dy}" r="10.5" fill="none" stroke="{colour}" '
                         f'stroke-width="{1.8 / scale:.2f}"/>' for _, (dx, dy, colour) in controller.FACE.items())
               + f'<circle cx="-128" cy="66" r="26" fill="none" stroke="#aab3be" stroke-width="{1.8 / scale:.2f}"/>'
               f'<circle cx="128" cy="66" r="26" fill="none" stroke="#aab3be" stroke-width="{1.8 / scale:.2f}"/></g>')
    # Where each call-out points on the controller.
    left_points = [at(-175, -96), at(-175, -84), at(-128, 66), at(-200, -20), at(-175, -44), at(-175, 4), at(-150, -20)]
    right_points = [at(175, -84), at(175, -96), at(175, -42), at(197, -20), at(153, -20), at(175, 2), at(128, 66)]
    callouts = ""
    for side, points in ((-1, left_points), (1, right_points)):
        circle_x = 15 if side < 0 else 255
        for row, ((px, py), circle_y) in enumerate(zip(points, REMAP_LEFT_Y)):
            # Staggered elbows keep neighbouring leader lines from running on top of each other.
            elbow_x = circle_x - side * (16 + 3 * (row % 4))
            callouts += (f'<path d="M{circle_x - side * 11},{circle_y} H{elbow_x} L{px:.1f},{py:.1f}" fill="none" '
                         f'stroke="{AMBER}" stroke-opacity="0.75" stroke-width="1.1"/>'
                         f'<circle cx="{px:.1f}" cy="{py:.1f}" r="2" fill="{AMBER}"/>')
            callouts += (f'<circle cx="{circle_x}" cy="{circle_y}" r="11" fill="#0d0f12" stroke="#8d96a1" '
                         f'stroke-width="1.4" stroke-dasharray="3 2"/>')
    return document(width, height, outline + callouts)


SCENES = {
    "background": background, "drag_and_drop_panel": drag_and_drop_panel, "connect_controller": connect_controller,
    "updating_warning": updating_warning, "warning_small": warning_small, "please_wait": please_wait, "logo": logo,
    "display_side_bar": display_side_bar, "stick_reverse": stick_reverse, "left_handed_swaps": left_handed_swaps,
    "remap_controller": remap_controller,
}


def scene(width, height, params):
    return SCENES[params["name"]](width, height, params)
