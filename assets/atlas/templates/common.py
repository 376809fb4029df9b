"""Shared pieces of the atlas templates: the SVG document, colours, text and shadows."""
import os
import subprocess

# Faces the templates use, with the file of the pinned font folder each must resolve to.
FONT_FACES = {
    "Open Sans:regular": "OpenSans-Regular.ttf",
    "Open Sans:semibold": "OpenSans-Semibold.ttf",
    "Open Sans:bold": "OpenSans-Bold.ttf",
    "Open Sans:extrabold": "OpenSans-ExtraBold.ttf",
    "Open Sans:extrabold:italic": "OpenSans-ExtraBoldItalic.ttf",
}
WEIGHT_FILES = {400: "OpenSans-Regular.ttf", 600: "OpenSans-Semibold.ttf", 700: "OpenSans-Bold.ttf",
                800: "OpenSans-ExtraBold.ttf"}

# The product's colours.
AMBER = "#ffb000"
AMBER_DARK = "#c77800"
TEXT = "#e9edf2"


def document(width, height, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            f'width="{width}" height="{height}" viewBox="0 0 {width} {height}">\n'
            f'<defs>{defs}</defs>\n{body}\n</svg>\n')


def text(x, y, content, size, weight=600, fill=TEXT, anchor="start", italic=False, spacing=0, extra=""):
    style = ' font-style="italic"' if italic else ""
    letter = f' letter-spacing="{spacing:.2f}"' if spacing else ""
    content = content.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return (f'<text x="{x}" y="{y}" font-family="Open Sans" font-size="{size}" font-weight="{weight}"'
            f'{style}{letter} fill="{fill}" text-anchor="{anchor}" {extra}>{content}</text>')


def measure(content, size, weight=600, italic=False):
    """Advance width of a line of text in pixels, measured with the same font files."""
    name = WEIGHT_FILES[weight]
    if italic:
        name = name.replace(".ttf", "Italic.ttf").replace("RegularItalic", "Italic")
    font = os.path.join(os.environ["TORQ_FONT_DIR"], name)
    result = subprocess.run([os.environ["TORQ_ASSETC"], "measure", font, str(size), content],
                            check=True, capture_output=True, text=True)
    return float(result.stdout.strip())


def mix(colour_a, colour_b, amount):
    """colour_a blended toward colour_b by amount (0..1), as #rrggbb."""
    a = [int(colour_a[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(colour_b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * amount):02x}" for x, y in zip(a, b))


def lighter(colour, amount):
    return mix(colour, "#ffffff", amount)


def darker(colour, amount):
    return mix(colour, "#000000", amount)
