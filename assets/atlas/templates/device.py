"""Pictures for the controller's own screen: the feature banners and the combo overlays.
The controller has no transparency: banners are laid over black, and the overlays must keep
the text area clear, because the combo images draw the text first and the overlay on top."""
from .common import AMBER, document, text, measure


def banner(width, height, params):
    words = params["text"]
    size = 13
    while measure(words, size, 800, italic=True) > width - 14 and size > 8:
        size -= 1
    defs = ('<linearGradient id="strip" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#3a424d"/>'
            '<stop offset="1" stop-color="#15181c"/></linearGradient>')
    body = (f'<rect x="0" y="0" width="{width}" height="{height}" rx="4" fill="url(#strip)"/>'
            f'<rect x="0" y="{height - 2}" width="{width}" height="2" fill="{AMBER}"/>'
            f'<path d="M3,3 L8,3 L5,{height - 5} L0,{height - 5} Z" fill="{AMBER}"/>'
            + text(width / 2 + 3, height - 6.5, words, size, 800, "#ffffff", "middle", italic=True))
    return document(width, height, body)


def combo_overlay(width, height, params):
    selected = params["look"] == "selected"
    edge = AMBER if selected else "#56606c"
    marker = AMBER if selected else "#8d96a1"
    body = (f'<rect x="0.5" y="0.5" width="{width - 1}" height="{height - 1}" rx="4" fill="none" stroke="{edge}" '
            f'stroke-width="1"/>'
            # A small pad symbol in the corner before the game title.
            f'<path d="M4,5.5 H7 V3 H10 V5.5 H13 V8.5 H10 V11 H7 V8.5 H4 Z" fill="{marker}"/>')
    if selected:
        body += f'<rect x="1" y="{height - 3}" width="{width - 2}" height="2" fill="{AMBER}"/>'
    return document(width, height, body)
