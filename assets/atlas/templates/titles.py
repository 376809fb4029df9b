"""Feature titles and headings: the words in capitals, bold italic, spaced out to fill the
rectangle so that every title has the width the pages lay out around."""
from .common import AMBER, document, text, measure


def title(width, height, params):
    words = params["text"]
    colour = AMBER if params.get("colour") == "amber" else "#ffffff"
    size = 19
    natural = measure(words, size, 800, italic=True)
    while natural > width - 3 and size > 9:
        size -= 1
        natural = measure(words, size, 800, italic=True)
    spacing = max(0.0, (width - 3 - natural) / max(1, len(words) - 1))
    baseline = height - 2.5
    defs = ('<linearGradient id="ink" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{colour}"/><stop offset="1" stop-color="{colour}" stop-opacity="0.78"/>'
            '</linearGradient>')
    body = (text(1.5, baseline + 1, words, size, 800, "#000000", italic=True, spacing=spacing, extra='opacity="0.6"') +
            text(0.5, baseline, words, size, 800, "url(#ink)", italic=True, spacing=spacing))
    return document(width, height, body, defs)
