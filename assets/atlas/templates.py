"""SVG generators for the atlas rectangles, one function per manifest template."""
import os

# Faces the templates use, with the file of the pinned font folder each must resolve to.
FONT_FACES = {
    "Open Sans:regular": "OpenSans-Regular.ttf",
    "Open Sans:semibold": "OpenSans-Semibold.ttf",
    "Open Sans:bold": "OpenSans-Bold.ttf",
    "Open Sans:extrabold": "OpenSans-ExtraBold.ttf",
}


def svg_document(width, height, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n<defs>{defs}</defs>\n{body}\n</svg>\n')


def generic(width, height, params, svg_dir):
    label = " ".join(f"{k}={v}" for k, v in params.items())
    return svg_document(width, height,
                        f'<rect x="0.5" y="0.5" width="{width-1}" height="{height-1}" rx="4" '
                        f'fill="#3a4250" stroke="#9aa4b4"/>'
                        f'<text x="{width/2}" y="{height/2+4}" font-family="Open Sans" font-weight="600" '
                        f'font-size="10" fill="#ffffff" text-anchor="middle">{label[:20]}</text>')


def svg_file(width, height, params, svg_dir):
    path = os.path.join(svg_dir, params["file"])
    if not os.path.exists(path):
        return generic(width, height, params, svg_dir)
    with open(path, encoding="utf-8") as source:
        return source.read()


TEMPLATES = {name: generic for name in (
    "frame", "wide_button", "slider_thumb", "check_box", "rumble_motor", "slider_track", "pad_icon",
    "badge", "icon", "info_button", "action_button", "title_button", "round_action", "box",
    "list_icon", "title", "round_button")}
TEMPLATES["svg"] = svg_file
