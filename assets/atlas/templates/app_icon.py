"""The application icon for the desktop menu and task bar: the controller from the front on a
dark rounded tile, with the two amber strokes of the logo above it. It has no text, so that the
scalable picture looks the same on every desktop whatever fonts are installed, and its shapes
are bold enough to read at 16 pixels."""
from .common import AMBER_DARK
from .controller import BODY, FACE

SIZE = 256


def app_icon(size=SIZE):
    defs = ('<linearGradient id="tile" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#2b3037"/>'
            '<stop offset="1" stop-color="#101215"/></linearGradient>'
            '<linearGradient id="amber" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffd35c"/>'
            '<stop offset="1" stop-color="#e08a00"/></linearGradient>'
            '<linearGradient id="body" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#59616c"/>'
            '<stop offset="1" stop-color="#23272c"/></linearGradient>')
    buttons = "".join(f'<circle cx="{175 + dx * 1.3}" cy="{-20 + dy * 1.3}" r="15" fill="{colour}"/>'
                      for dx, dy, colour in FACE.values())
    pad = ('<path d="M-187,-62 H-163 V-32 H-133 V-8 H-163 V22 H-187 V-8 H-217 V-32 H-187 Z" fill="#0d0f12"/>')
    display = '<rect x="-86" y="-70" width="172" height="140" rx="10" fill="#0a0b0d"/>'
    screen = '<rect x="-72" y="-56" width="144" height="112" rx="4" fill="url(#amber)" opacity="0.9"/>'
    controller = (f'<g transform="translate(128,150) scale(0.43)">'
                  f'<path d="{BODY}" fill="url(#body)" stroke="#050607" stroke-width="8"/>'
                  f'{display}{screen}{pad}{buttons}</g>')
    strokes = ('<path d="M70,92 L104,36 H124 L90,92 Z" fill="url(#amber)"/>'
               '<path d="M112,92 L146,36 H160 L126,92 Z" fill="url(#amber)" opacity="0.6"/>')
    edge = f'<rect x="8" y="8" width="240" height="240" rx="44" fill="none" stroke="{AMBER_DARK}" stroke-width="4"/>'
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {SIZE} {SIZE}">\n'
            f'<defs>{defs}</defs>\n'
            f'<rect x="8" y="8" width="240" height="240" rx="44" fill="url(#tile)"/>\n'
            f'{strokes}{controller}{edge}\n</svg>\n')
