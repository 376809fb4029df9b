"""Buttons and small controls: every clickable picture comes in a normal, a hover and a
pressed look. Hover lights the face and the rim; pressed darkens it and moves the content
down a pixel, so the three differ at a glance."""
from .common import AMBER, document, text, lighter, darker

FACE_BUTTON_COLOURS = {"A": "#3cb83c", "B": "#e03a3a", "X": "#2f7fe4", "Y": "#f0bf22"}


def _face(look, base="#3a3f47"):
    """Top and bottom colours of a raised button face for a look."""
    if look == "hover":
        return lighter(base, 0.22), lighter(base, 0.05)
    if look == "pressed":
        return darker(base, 0.45), darker(base, 0.2)
    return lighter(base, 0.08), darker(base, 0.35)


def _shift(look):
    return 1 if look == "pressed" else 0


def badge(width, height, params):
    colour = {"white": "#ffffff", "orange": "#ff9a1a", "grey": "#8a9099"}[params["colour"]]
    mark = params["mark"]
    body = (f'<circle cx="12" cy="12" r="10.6" fill="#0d0f12" fill-opacity="0.88" stroke="{colour}" '
            f'stroke-width="1.6"/>')
    if mark == "tick":
        body += (f'<path d="M6.8,12.4 L10.4,15.9 L17.3,8.4" fill="none" stroke="{colour}" stroke-width="2.6" '
                 f'stroke-linecap="round" stroke-linejoin="round"/>')
    elif mark != "none":
        body += text(12, 17.2, mark, 15, 800, colour, "middle")
    return document(width, height, body)


def round_button(width, height, params):
    """The round labelled controller buttons of the fire pages: off, on (lit), under the pointer."""
    label = params["label"]
    look = params["look"]
    lit = FACE_BUTTON_COLOURS.get(label, AMBER)
    size = 17 if len(label) == 1 else (12 if len(label) == 2 else 8.5)
    cx, cy, r = 22, 21.5, 18.5
    defs = ('<filter id="halo" x="-40%" y="-40%" width="180%" height="180%">'
            '<feGaussianBlur stdDeviation="1.6"/></filter>')
    if look == "on":
        top, bottom, label_colour, rim = lighter(lit, 0.35), darker(lit, 0.25), "#ffffff", lighter(lit, 0.5)
        halo = f'<circle cx="{cx}" cy="{cy}" r="{r + 1.2}" fill="{lit}" opacity="0.85" filter="url(#halo)"/>'
    elif look == "hover":
        top, bottom, label_colour, rim = "#5d646e", "#343940", "#ffffff", "#ffffff"
        halo = f'<circle cx="{cx}" cy="{cy}" r="{r + 1}" fill="#ffffff" opacity="0.35" filter="url(#halo)"/>'
    else:
        top, bottom, label_colour, rim = "#474c54", "#25282d", "#9aa1ab", "#15171a"
        halo = ""
    defs += (f'<radialGradient id="cap" cx="0.5" cy="0.3" r="0.75"><stop offset="0" stop-color="{top}"/>'
             f'<stop offset="1" stop-color="{bottom}"/></radialGradient>')
    shadow = f'<ellipse cx="{cx}" cy="{cy + r - 1}" rx="{r - 2}" ry="5" fill="#000" opacity="0.45" filter="url(#halo)"/>'
    body = (shadow + halo +
            f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#cap)" stroke="{rim}" stroke-width="1.6"/>'
            f'<path d="M{cx - r + 5},{cy - 6} A{r - 4},{r - 4} 0 0,1 {cx + r - 5},{cy - 6}" fill="none" '
            f'stroke="#ffffff" stroke-opacity="0.25" stroke-width="1.4" stroke-linecap="round"/>')
    if len(label) == 1 and look != "on":
        label_colour = lighter(lit, 0.1) if look == "hover" else darker(lit, 0.1)
    body += text(cx, cy + size * 0.36, label, size, 800, label_colour, "middle",
                 extra='stroke="#000" stroke-opacity="0.25" stroke-width="0.6"')
    return document(width, height, body, defs)


def pad_icon(width, height, params):
    """The 27 x 30 key caps of the remapping page."""
    button = params["button"]
    body = ('<defs><linearGradient id="cap" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#4a5059"/>'
            '<stop offset="1" stop-color="#24272c"/></linearGradient></defs>'
            '<rect x="1" y="2" width="25" height="27" rx="5" fill="#000" opacity="0.45"/>'
            '<rect x="1" y="1" width="25" height="27" rx="5" fill="url(#cap)" stroke="#101113" stroke-width="1"/>'
            '<rect x="2" y="2" width="23" height="12" rx="4" fill="#ffffff" opacity="0.08"/>')
    cx, cy = 13.5, 14.5
    if button in FACE_BUTTON_COLOURS:
        body += text(cx, cy + 5.4, button, 15, 800, FACE_BUTTON_COLOURS[button], "middle")
    elif button in ("up", "down", "left", "right"):
        arms = {"up": (0, -1), "down": (0, 1), "left": (-1, 0), "right": (1, 0)}
        cross = (f'M{cx - 3},{cy - 9} H{cx + 3} V{cy - 3} H{cx + 9} V{cy + 3} H{cx + 3} V{cy + 9} '
                 f'H{cx - 3} V{cy + 3} H{cx - 9} V{cy - 3} H{cx - 3} Z')
        dx, dy = arms[button]
        # The pressed direction's arm in amber with an arrow pointing outward.
        if dx == 0:
            arm = f'<rect x="{cx - 3}" y="{cy + (1 if dy > 0 else -9)}" width="6" height="8" fill="{AMBER}"/>'
        else:
            arm = f'<rect x="{cx + (1 if dx > 0 else -9)}" y="{cy - 3}" width="8" height="6" fill="{AMBER}"/>'
        tip_x, tip_y = cx + dx * 8, cy + dy * 8
        base_x, base_y = cx + dx * 3.5, cy + dy * 3.5
        arm += (f'<path d="M{tip_x},{tip_y} L{base_x - dy * 2.6},{base_y - dx * 2.6} '
                f'L{base_x + dy * 2.6},{base_y + dx * 2.6} Z" fill="#2a1a00"/>')
        body += f'<path d="{cross}" fill="#6f7681" stroke="#15171a" stroke-width="0.8"/>' + arm
    elif button in ("LB", "RB", "LT", "RT", "LS", "RS"):
        body += text(cx, cy + 4.2, button, 11.5, 800, "#f1f3f6", "middle")
    elif button == "START":
        body += f'<path d="M{cx - 3.5},{cy - 5} L{cx + 5},{cy} L{cx - 3.5},{cy + 5} Z" fill="#f1f3f6"/>'
    elif button == "BACK":
        body += f'<path d="M{cx + 3.5},{cy - 5} L{cx - 5},{cy} L{cx + 3.5},{cy + 5} Z" fill="#f1f3f6"/>'
    elif button == "GUIDE":
        body += (f'<circle cx="{cx}" cy="{cy}" r="6.5" fill="none" stroke="{AMBER}" stroke-width="2"/>'
                 f'<circle cx="{cx}" cy="{cy}" r="2.4" fill="{AMBER}"/>')
    return document(width, height, body)


TITLE_GLYPHS = {
    "close": lambda c: f'<path d="M7.5,7.5 L15.5,15.5 M15.5,7.5 L7.5,15.5" stroke="{c}" stroke-width="2.2" stroke-linecap="round"/>',
    "minimise": lambda c: f'<path d="M7,15 H16" stroke="{c}" stroke-width="2.4" stroke-linecap="round"/>',
    "about": lambda c: text(11.5, 16.8, "?", 15, 800, c, "middle"),
    "none": lambda c: "",
}


def title_button(width, height, params):
    look = params["look"]
    glyph = params["glyph"]
    base = "#c62828" if (glyph == "close" and look != "normal") else "#363b43"
    top, bottom = _face(look, base)
    glyph_colour = "#ffffff" if look != "normal" else "#c3c9d1"
    rim = "#ffffff" if look == "hover" else "#0f1012"
    defs = (f'<linearGradient id="face" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient>')
    shift = _shift(look)
    body = (f'<rect x="1" y="1" width="21" height="21" rx="5" fill="url(#face)" stroke="{rim}" '
            f'stroke-opacity="{0.8 if look == "hover" else 1}" stroke-width="1"/>'
            f'<g transform="translate({shift * 0.5},{shift})">{TITLE_GLYPHS[glyph](glyph_colour)}</g>')
    return document(width, height, body, defs)


def info_button(width, height, params):
    look = params["look"]
    top, bottom = _face(look, "#2b5c9e" if look != "pressed" else "#244c80")
    rim = "#ffffff" if look == "hover" else "#0c1a2c"
    shift = _shift(look)
    defs = (f'<radialGradient id="face" cx="0.5" cy="0.3" r="0.8"><stop offset="0" stop-color="{lighter(top, 0.15)}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></radialGradient>')
    body = (f'<circle cx="19" cy="20" r="17" fill="#000" opacity="0.4"/>'
            f'<circle cx="19" cy="19" r="17" fill="url(#face)" stroke="{rim}" stroke-width="1.5"/>'
            f'<g transform="translate(0,{shift})">'
            f'<circle cx="19" cy="10.8" r="2.6" fill="#fff"/>'
            f'<path d="M15.5,16 H21 V26.5 H23 V29 H15.5 V26.5 H17.5 V18.5 H15.5 Z" fill="#fff"/></g>')
    return document(width, height, body, defs)


ACTION_GLYPHS = {
    # Reset: a circular arrow.
    "reset": ('<path d="M41,15.5 A8,8 0 1,1 34,10.5" fill="none" stroke="{c}" stroke-width="2.6" stroke-linecap="round"/>'
              '<path d="M32,5.8 L38.2,10.7 L31.8,14.8 Z" fill="{c}"/>'),
    # Write to the controller: an arrow down into a chip.
    "arrow": ('<path d="M33.5,4.5 V14" stroke="{c}" stroke-width="2.8" stroke-linecap="round"/>'
              '<path d="M28.5,11.5 L33.5,17.5 L38.5,11.5 Z" fill="{c}"/>'
              '<rect x="25" y="19" width="17" height="4.2" rx="1.4" fill="{c}"/>'),
    "none": "",
}


def action_button(width, height, params):
    look = params["look"]
    lines = [line for line in params["label"].split("|") if line]
    glyph = ACTION_GLYPHS[params["glyph"]]
    top, bottom = _face(look, "#3a4049")
    rim = AMBER if look == "hover" else ("#8a6a22" if look == "normal" else "#4d3c12")
    ink = "#ffffff" if look == "hover" else ("#e3e7ec" if look == "normal" else "#aab1ba")
    accent = AMBER if look != "pressed" else "#b07a00"
    shift = _shift(look)
    defs = (f'<linearGradient id="face" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient>'
            '<filter id="lift" x="-10%" y="-10%" width="120%" height="130%"><feGaussianBlur stdDeviation="1.2"/></filter>')
    cx = width / 2
    glow = (f'<rect x="1.5" y="1.5" width="{width - 3}" height="{height - 3}" rx="8" fill="none" stroke="{AMBER}" '
            f'stroke-width="3" opacity="0.55" filter="url(#lift)"/>') if look == "hover" else ""
    body = (f'<rect x="2" y="3" width="{width - 4}" height="{height - 4}" rx="7" fill="#000" opacity="0.5" filter="url(#lift)"/>'
            f'{glow}<rect x="2" y="1.5" width="{width - 4}" height="{height - 4}" rx="7" fill="url(#face)" '
            f'stroke="{rim}" stroke-width="1.4"/>'
            f'<g transform="translate({shift * 0.5 + cx - 33.5},{shift})">{glyph.format(c=accent)}</g>')
    for row, line in enumerate(lines):
        body += text(cx + shift * 0.5, 34 + row * 10.5 + shift, line, 9.5, 700, ink, "middle")
    return document(width, height, body, defs)


def wide_button(width, height, params):
    look = params["look"]
    label = params["label"]
    top, bottom = _face(look, "#3a4049")
    rim = AMBER if look == "hover" else ("#8a6a22" if look == "normal" else "#4d3c12")
    ink = "#ffffff" if look == "hover" else ("#e3e7ec" if look == "normal" else "#aab1ba")
    shift = _shift(look)
    defs = (f'<linearGradient id="face" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient>'
            '<filter id="lift" x="-10%" y="-10%" width="120%" height="140%"><feGaussianBlur stdDeviation="1.2"/></filter>')
    glow = (f'<rect x="2" y="2" width="{width - 4}" height="{height - 5}" rx="8" fill="none" stroke="{AMBER}" '
            f'stroke-width="3" opacity="0.5" filter="url(#lift)"/>') if look == "hover" else ""
    body = (f'<rect x="2" y="4" width="{width - 4}" height="{height - 5}" rx="8" fill="#000" opacity="0.5" filter="url(#lift)"/>'
            f'{glow}<rect x="2" y="2" width="{width - 4}" height="{height - 5}" rx="8" fill="url(#face)" '
            f'stroke="{rim}" stroke-width="1.4"/>')
    if label:
        accent = AMBER if look != "pressed" else "#b07a00"
        picture = (f'<g transform="translate({13 + shift * 0.5},{12 + shift})">'
                   f'<rect x="0" y="0" width="22" height="17" rx="2" fill="none" stroke="{accent}" stroke-width="2"/>'
                   f'<path d="M3,14 L9,7 L13,11 L16,8.5 L19.5,14 Z" fill="{accent}"/>'
                   f'<circle cx="16.5" cy="4.6" r="1.9" fill="{accent}"/></g>')
        body += picture + text(78 + shift * 0.5, 26.5 + shift, label, 13, 700, ink, "middle")
    return document(width, height, body, defs)


def round_action(width, height, params):
    """The confirm (green tick), cancel (red cross) and back buttons of the editor pages."""
    look = params["look"]
    glyph = params["glyph"]
    base = {"tick": "#2f9e3a", "cross": "#c9302c", "back": "#4a5360"}[glyph]
    if look == "hover":
        top, bottom, rim = lighter(base, 0.35), base, "#ffffff"
    elif look == "pressed":
        top, bottom, rim = darker(base, 0.35), darker(base, 0.15), darker(base, 0.6)
    else:
        top, bottom, rim = lighter(base, 0.12), darker(base, 0.3), darker(base, 0.55)
    shift = _shift(look)
    defs = (f'<radialGradient id="face" cx="0.5" cy="0.3" r="0.8"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></radialGradient>')
    marks = {
        "tick": '<path d="M9.5,16.5 L14,21 L22.5,11.5" fill="none" stroke="#fff" stroke-width="3.4" stroke-linecap="round" stroke-linejoin="round"/>',
        "cross": '<path d="M11,11 L21,21 M21,11 L11,21" stroke="#fff" stroke-width="3.4" stroke-linecap="round"/>',
        "back": '<path d="M18.5,9.5 L12,16 L18.5,22.5" fill="none" stroke="#fff" stroke-width="3.4" stroke-linecap="round" stroke-linejoin="round"/>',
    }
    body = (f'<circle cx="16" cy="17" r="14.5" fill="#000" opacity="0.45"/>'
            f'<circle cx="16" cy="16" r="14.5" fill="url(#face)" stroke="{rim}" stroke-width="1.5"/>'
            f'<g transform="translate(0,{shift})">{marks[glyph]}</g>')
    return document(width, height, body, defs)


def check_box(width, height, params):
    on = params["state"] == "on"
    hover = params["look"] == "hover"
    rim = "#ffffff" if hover else "#7d8590"
    body = (f'<circle cx="11" cy="11" r="9.6" fill="#121417" stroke="{rim}" stroke-width="1.6"/>'
            f'<circle cx="11" cy="11" r="8.6" fill="none" stroke="#000" stroke-opacity="0.6" stroke-width="1"/>')
    if on:
        body += (f'<circle cx="11" cy="11" r="6.6" fill="{AMBER if not hover else "#ffd050"}"/>'
                 '<path d="M7.6,11.2 L10,13.6 L14.6,8.6" fill="none" stroke="#1a1200" stroke-width="2" '
                 'stroke-linecap="round" stroke-linejoin="round"/>')
    elif hover:
        body += '<circle cx="11" cy="11" r="4" fill="#ffffff" opacity="0.25"/>'
    return document(width, height, body)


def slider_thumb(width, height, params):
    pressed = params["look"] == "pressed"
    top, bottom = ("#ffe08a", "#e59a00") if pressed else ("#ffd25a", "#c77800")
    defs = (f'<radialGradient id="knob" cx="0.5" cy="0.3" r="0.8"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></radialGradient>')
    body = ('<circle cx="8" cy="8.6" r="7" fill="#000" opacity="0.45"/>'
            '<circle cx="8" cy="8" r="7" fill="url(#knob)" stroke="#3a2400" stroke-width="1"/>'
            '<circle cx="8" cy="8" r="2.2" fill="#3a2400" opacity="0.55"/>')
    return document(width, height, body, defs)


def slider_track(width, height, params):
    body = (f'<rect x="1" y="5" width="{width - 2}" height="6" rx="3" fill="#0b0c0e" stroke="#4b525c" stroke-width="1"/>'
            f'<rect x="2.5" y="6" width="{width - 5}" height="1.5" rx="0.75" fill="#000" opacity="0.6"/>'
            f'<rect x="2" y="9.2" width="{width - 4}" height="1" fill="#ffffff" opacity="0.08"/>')
    return document(width, height, body)


def list_icon(width, height, params):
    kind = params["kind"]
    if kind in ("unchecked", "checked"):
        body = '<rect x="0.75" y="0.75" width="9.5" height="9.5" rx="2" fill="#101214" stroke="#9aa1ab" stroke-width="1.3"/>'
        if kind == "checked":
            body = (f'<rect x="0.75" y="0.75" width="9.5" height="9.5" rx="2" fill="{AMBER}" stroke="#ffd86b" stroke-width="1"/>'
                    '<path d="M2.8,5.6 L4.8,7.6 L8.4,3.4" fill="none" stroke="#1a1200" stroke-width="1.6" '
                    'stroke-linecap="round" stroke-linejoin="round"/>')
    elif kind == "expanded":
        body = f'<path d="M1,3 H10 L5.5,8.5 Z" fill="{AMBER}"/>'
    else:
        body = f'<path d="M3,1 L8.5,5.5 L3,10 Z" fill="{AMBER}"/>'
    return document(width, height, body)


def box(width, height, params):
    """The sources of the four nine-slice box styles. Everything that is not flat lies inside
    the corner squares (20 pixels for style 0, 10 for the others): the edges and the middle
    are stretched."""
    style = params["style"]
    if style == "0":
        defs = '<filter id="soft" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="2.2"/></filter>'
        body = ('<rect x="4" y="5" width="52" height="52" rx="13" fill="#000" opacity="0.65" filter="url(#soft)"/>'
                '<rect x="5" y="5" width="50" height="50" rx="11" fill="#24282e" fill-opacity="0.97" '
                'stroke="#4a515b" stroke-width="1.2"/>'
                '<rect x="6.2" y="6.2" width="47.6" height="47.6" rx="10" fill="none" stroke="#000" '
                'stroke-opacity="0.5" stroke-width="1"/>')
        return document(width, height, body, defs)
    if style == "1":
        body = ('<rect x="1" y="1" width="28" height="28" rx="4" fill="none" stroke="#8e96a1" stroke-width="2"/>'
                '<rect x="2.5" y="2.5" width="25" height="25" rx="3" fill="none" stroke="#000" stroke-opacity="0.6" stroke-width="1"/>')
        return document(width, height, body)
    if style == "2":
        body = '<rect x="1" y="1" width="28" height="28" rx="4" fill="#000" stroke="#6e7681" stroke-width="1.6"/>'
        return document(width, height, body)
    body = ('<rect x="1" y="1" width="28" height="28" rx="5" fill="#1d2632" fill-opacity="0.97" stroke="#55677f" stroke-width="1.6"/>'
            '<rect x="2.6" y="2.6" width="24.8" height="24.8" rx="3.6" fill="none" stroke="#000" stroke-opacity="0.45" stroke-width="1"/>')
    return document(width, height, body)


def rumble_motor(width, height, params):
    """A rumble motor: the can, its shaft and the off-centre weight that makes it shake."""
    left = params["side"] == "left"
    mirror = f' transform="translate({width},0) scale(-1,1)"' if not left else ""
    defs = ('<linearGradient id="can" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#dfe3e8"/>'
            '<stop offset="0.45" stop-color="#8e969f"/><stop offset="1" stop-color="#3e444b"/></linearGradient>'
            f'<linearGradient id="weight" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffd86b"/>'
            f'<stop offset="1" stop-color="#b06d00"/></linearGradient>')
    waves = ""
    for radius, opacity in ((8, 0.9), (13, 0.6), (18, 0.35)):
        waves += (f'<path d="M{14 - radius * 0.3},{36 - radius} A{radius},{radius} 0 0,0 {14 - radius * 0.3},{36 + radius}" '
                  f'fill="none" stroke="{AMBER}" stroke-opacity="{opacity}" stroke-width="2" stroke-linecap="round"/>')
    body = (f'<g{mirror}>{waves}'
            '<rect x="22" y="20" width="46" height="32" rx="6" fill="url(#can)" stroke="#22262b" stroke-width="1.2"/>'
            '<rect x="22" y="24" width="46" height="3" fill="#ffffff" opacity="0.35"/>'
            '<rect x="64" y="22" width="5" height="28" rx="2" fill="#5b636c"/>'
            '<rect x="69" y="33.5" width="8" height="5" fill="#aab2bb" stroke="#2a2e33" stroke-width="0.8"/>'
            '<path d="M75,36 L75,18 A15,15 0 0,1 88,36 Z" fill="url(#weight)" stroke="#3a2400" stroke-width="1"/>'
            '<circle cx="76" cy="36" r="3" fill="#2a2e33"/>'
            '<path d="M30,52 V58 M36,52 V58" stroke="#c0392b" stroke-width="2"/></g>')
    return document(width, height, body, defs)
