"""The 54 x 54 slot frames: nine plain colours and nine patterns, each normal and hovered.

A frame is a rounded tile whose face is the colour or pattern, lit from above, with a dark
rim; the hovered form adds a bright rim and lifts the face, so the slot under the pointer
stands out on the small display. The same pictures are the controller's slot backgrounds.
"""
import random

from .common import document, lighter, darker, mix

PLAIN = {
    "green": "#64af06", "orange": "#ff9700", "purple": "#9e1cd2", "red": "#cf0d0d", "grey": "#848484",
    "cyan": "#1cd5f7", "yellowgreen": "#d4e612", "white": "#dfdfdf", "blue": "#0c52b3",
}

# Camouflage palettes, lightest to darkest: each patch colour takes one band of the noise.
CAMO = {
    "green": ["#8a9f62", "#51764d", "#34502f", "#1d2b19"],
    "desert": ["#d6c3a3", "#af9682", "#8b6c4f", "#5b4330"],
    "urban": ["#cfcfcf", "#898989", "#5b5b5b", "#2b2b2b"],
    "blue": ["#a9b8d8", "#6c7ca2", "#3f4c78", "#1d2647"],
    "pink": ["#f6c6d3", "#d4859c", "#ad5873", "#6f2a45"],
}
CAMO_SEEDS = {"green": 3, "desert": 11, "urban": 7, "blue": 19, "pink": 23}

SNAKE = {"red": ("#8c0f11", "#e0402a", "#1a0505"), "green": ("#a3c046", "#dcef7a", "#213a10")}
STONE = {"green": ("#3b7f58", "#8fcf9f", "#10261a")}
WATER = {"blue": ("#0b7db9", "#7fd8ff", "#033a63")}

SIZE = 54
RADIUS = 8


def _tile_clip():
    return (f'<clipPath id="tile"><rect x="1" y="1" width="{SIZE-2}" height="{SIZE-2}" rx="{RADIUS}"/></clipPath>')


def _camo_face(colour):
    palette = CAMO[colour]
    seed = CAMO_SEEDS[colour]
    # Three noise fields at different scales, thresholded into hard-edged blobs and laid
    # over each other: the classic woodland look of rounded, interlocking patches.
    layers = []
    defs = []
    for layer, (frequency, threshold) in enumerate(((0.055, 0.48), (0.075, 0.53), (0.11, 0.58))):
        ident = f"camo{layer}"
        defs.append(
            f'<filter id="{ident}" x="0" y="0" width="100%" height="100%" color-interpolation-filters="sRGB">'
            f'<feTurbulence type="fractalNoise" baseFrequency="{frequency}" numOctaves="2" seed="{seed + layer * 5}"/>'
            f'<feColorMatrix type="matrix" values="0 0 0 0 {int(palette[layer+1][1:3],16)/255:.3f} '
            f'0 0 0 0 {int(palette[layer+1][3:5],16)/255:.3f} 0 0 0 0 {int(palette[layer+1][5:7],16)/255:.3f} '
            f'1 0 0 0 0"/>'
            f'<feComponentTransfer><feFuncA type="discrete" tableValues="{"0 " * int(threshold * 20)}{"1 " * (20 - int(threshold * 20))}"/>'
            f'</feComponentTransfer></filter>')
        layers.append(f'<rect width="{SIZE}" height="{SIZE}" filter="url(#{ident})"/>')
    body = f'<rect width="{SIZE}" height="{SIZE}" fill="{palette[0]}"/>' + "".join(layers)
    return "".join(defs), body


def _snake_face(colour):
    base, light, dark = SNAKE[colour]
    rng = random.Random(f"snake-{colour}")
    shapes = [f'<rect width="{SIZE}" height="{SIZE}" fill="{dark}"/>']
    defs = (f'<radialGradient id="scale" cx="0.5" cy="0.35" r="0.65">'
            f'<stop offset="0" stop-color="{light}"/><stop offset="0.55" stop-color="{base}"/>'
            f'<stop offset="1" stop-color="{darker(base, 0.55)}"/></radialGradient>'
            f'<radialGradient id="scaleDark" cx="0.5" cy="0.35" r="0.65">'
            f'<stop offset="0" stop-color="{mix(base, dark, 0.3)}"/><stop offset="1" stop-color="{dark}"/>'
            f'</radialGradient>')
    # Overlapping rows of pointed scales, each row shifted by half a scale, with a darker
    # diamond band across them the way a python's markings run.
    scale_w, scale_h = 9.0, 7.0
    row = 0
    y = -4.0
    while y < SIZE + 4:
        offset = (scale_w / 2) if row % 2 else 0.0
        x = -scale_w + offset
        while x < SIZE + scale_w:
            cx = x + scale_w / 2
            band = abs(((cx + y * 0.9) % 36) - 18) < 5 or abs(((cx - y * 0.9) % 36) - 18) < 4
            fill = "url(#scaleDark)" if band else "url(#scale)"
            jitter = rng.uniform(-0.4, 0.4)
            shapes.append(
                f'<path d="M{x:.1f},{y:.1f} Q{cx:.1f},{y - 2.5 + jitter:.1f} {x + scale_w:.1f},{y:.1f} '
                f'Q{x + scale_w - 0.5:.1f},{y + scale_h * 0.75:.1f} {cx:.1f},{y + scale_h:.1f} '
                f'Q{x + 0.5:.1f},{y + scale_h * 0.75:.1f} {x:.1f},{y:.1f}Z" fill="{fill}" '
                f'stroke="{dark}" stroke-width="0.6"/>')
            x += scale_w
        y += scale_h * 0.62
        row += 1
    return defs, "".join(shapes)


def _stone_face(colour):
    base, light, dark = STONE[colour]
    rng = random.Random(f"stone-{colour}")
    defs = (f'<radialGradient id="pebble" cx="0.38" cy="0.32" r="0.75">'
            f'<stop offset="0" stop-color="{light}"/><stop offset="0.5" stop-color="{base}"/>'
            f'<stop offset="1" stop-color="{darker(base, 0.5)}"/></radialGradient>'
            f'<filter id="grain" x="0" y="0" width="100%" height="100%">'
            f'<feTurbulence type="fractalNoise" baseFrequency="0.9" numOctaves="2" seed="5"/>'
            f'<feColorMatrix type="matrix" values="0 0 0 0 0  0 0 0 0 0  0 0 0 0 0  0 0 0 -0.6 0.32"/>'
            f'<feComposite operator="in" in2="SourceGraphic"/></filter>')
    shapes = [f'<rect width="{SIZE}" height="{SIZE}" fill="{dark}"/>']
    # Rounded pebbles on a jittered grid, packed closely with dark gaps between them.
    cell = 14.0
    for row in range(-1, 5):
        for column in range(-1, 5):
            cx = column * cell + (cell / 2 if row % 2 else 0) + rng.uniform(-1.8, 1.8) + 5
            cy = row * cell * 0.85 + rng.uniform(-1.8, 1.8) + 5
            rx = rng.uniform(6.0, 7.4)
            ry = rng.uniform(4.6, 6.0)
            angle = rng.uniform(-40, 40)
            tint = rng.uniform(-0.18, 0.18)
            fill = "url(#pebble)"
            shapes.append(f'<ellipse cx="{cx:.1f}" cy="{cy:.1f}" rx="{rx:.1f}" ry="{ry:.1f}" '
                          f'transform="rotate({angle:.0f} {cx:.1f} {cy:.1f})" fill="{fill}"/>')
            if tint:
                shade = "#000000" if tint < 0 else "#ffffff"
                shapes.append(f'<ellipse cx="{cx:.1f}" cy="{cy:.1f}" rx="{rx:.1f}" ry="{ry:.1f}" '
                              f'transform="rotate({angle:.0f} {cx:.1f} {cy:.1f})" fill="{shade}" '
                              f'opacity="{abs(tint):.2f}"/>')
    shapes.append(f'<g filter="url(#grain)"><rect width="{SIZE}" height="{SIZE}" fill="#000"/></g>')
    return defs, "".join(shapes)


def _water_face(colour):
    base, light, dark = WATER[colour]
    # Stretched turbulence gives the long ripples; a sharp threshold of a second field gives
    # the bright caustic lines that make it read as water and not as a blue gradient.
    defs = (f'<linearGradient id="deep" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{lighter(base, 0.15)}"/>'
            f'<stop offset="1" stop-color="{dark}"/></linearGradient>'
            f'<filter id="ripples" x="0" y="0" width="100%" height="100%" color-interpolation-filters="sRGB">'
            f'<feTurbulence type="fractalNoise" baseFrequency="0.03 0.16" numOctaves="3" seed="8"/>'
            f'<feColorMatrix type="matrix" values="0 0 0 0 1  0 0 0 0 1  0 0 0 0 1  0 0 1.6 0 -0.75"/></filter>'
            f'<filter id="caustics" x="0" y="0" width="100%" height="100%" color-interpolation-filters="sRGB">'
            f'<feTurbulence type="turbulence" baseFrequency="0.06 0.09" numOctaves="2" seed="14"/>'
            f'<feColorMatrix type="matrix" values="0 0 0 0 0.75  0 0 0 0 0.95  0 0 0 0 1  -9 0 0 0 1.25"/></filter>')
    body = (f'<rect width="{SIZE}" height="{SIZE}" fill="url(#deep)"/>'
            f'<rect width="{SIZE}" height="{SIZE}" filter="url(#ripples)" opacity="0.45"/>'
            f'<rect width="{SIZE}" height="{SIZE}" filter="url(#caustics)" opacity="0.85"/>')
    return defs, body


def frame(width, height, params):
    assert (width, height) == (SIZE, SIZE)
    pattern = params["pattern"]
    colour = params["colour"]
    hover = params.get("look") == "hover"
    if pattern == "plain":
        base = PLAIN[colour]
        # The hovered face is brighter through its own colour, not through a white wash: the
        # white icons drawn on it must keep their contrast.
        top, middle, bottom = (lighter(base, 0.2), lighter(base, 0.1), darker(base, 0.18)) if hover else \
            (lighter(base, 0.28), base, darker(base, 0.32))
        defs = (f'<linearGradient id="face" x1="0" y1="0" x2="0" y2="1">'
                f'<stop offset="0" stop-color="{top}"/><stop offset="0.5" stop-color="{middle}"/>'
                f'<stop offset="1" stop-color="{bottom}"/></linearGradient>')
        face = f'<rect width="{SIZE}" height="{SIZE}" fill="url(#face)"/>'
        rim_colour = darker(base, 0.55)
    else:
        defs, face = {"camo": _camo_face, "snake": _snake_face, "stone": _stone_face,
                      "water": _water_face}[pattern](colour)
        rim_colour = "#101010"
    defs += _tile_clip()
    defs += ('<linearGradient id="sheen" x1="0" y1="0" x2="0" y2="1">'
             f'<stop offset="0" stop-color="#ffffff" stop-opacity="{0.2 if hover else 0.38}"/>'
             '<stop offset="0.45" stop-color="#ffffff" stop-opacity="0.06"/>'
             '<stop offset="0.55" stop-color="#000000" stop-opacity="0"/>'
             '<stop offset="1" stop-color="#000000" stop-opacity="0.30"/></linearGradient>'
             '<radialGradient id="well" cx="0.5" cy="0.52" r="0.5">'
             '<stop offset="0" stop-color="#000000" stop-opacity="0.22"/>'
             '<stop offset="1" stop-color="#000000" stop-opacity="0"/></radialGradient>')
    # Patterns have no single colour to brighten: a light lift, kept low for the icon's sake.
    lift = '<rect width="54" height="54" fill="#ffffff" opacity="0.07"/>' if hover and pattern != "plain" else ""
    rim = (f'<rect x="1" y="1" width="{SIZE-2}" height="{SIZE-2}" rx="{RADIUS}" fill="none" '
           f'stroke="{rim_colour}" stroke-width="2"/>'
           f'<rect x="2.5" y="2.5" width="{SIZE-5}" height="{SIZE-5}" rx="{RADIUS-1.5}" fill="none" '
           f'stroke="#ffffff" stroke-opacity="0.35" stroke-width="1"/>')
    if hover:
        rim = (f'<rect x="1" y="1" width="{SIZE-2}" height="{SIZE-2}" rx="{RADIUS}" fill="none" '
               f'stroke="#ffffff" stroke-width="2.5"/>'
               f'<rect x="3.5" y="3.5" width="{SIZE-7}" height="{SIZE-7}" rx="{RADIUS-2.5}" fill="none" '
               f'stroke="#ffe08a" stroke-opacity="0.9" stroke-width="1.2"/>')
    body = (f'<g clip-path="url(#tile)">{face}<rect width="54" height="54" fill="url(#sheen)"/>'
            f'<rect width="54" height="54" fill="url(#well)"/>{lift}</g>{rim}')
    return document(width, height, body, defs)
