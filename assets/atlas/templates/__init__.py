"""The atlas picture templates, by the names the manifest uses. Each takes the rectangle's
width, height and the manifest parameters, and returns the SVG text of the picture."""
from .common import FONT_FACES  # noqa: F401
from . import controls, device, frames, icons, scenes, titles

TEMPLATES = {
    "frame": frames.frame,
    "icon": icons.icon,
    "title": titles.title,
    "scene": scenes.scene,
    "banner": device.banner,
    "combo_overlay": device.combo_overlay,
}
for _name in ("badge", "round_button", "pad_icon", "title_button", "info_button", "action_button", "wide_button",
              "round_action", "check_box", "slider_thumb", "slider_track", "list_icon", "box", "rumble_motor"):
    TEMPLATES[_name] = getattr(controls, _name)
