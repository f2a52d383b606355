"""The presets of the presets folder: names, pictures and values, as the
command lists and shows them."""

import math

from . import command, compat, panel_model

_previews = None
_catalogue = None


def names():
    return [line.strip() for line in command.run(["preset", "list"] + command.presets_arguments()).splitlines()
            if line.strip()]


def catalogue():
    """Every preset's name and picture, listed once until forget()."""
    global _catalogue
    if _catalogue is None:
        _catalogue = [(name, show(name)[0]) for name in names()]
    return _catalogue


def forget():
    global _catalogue
    _catalogue = None


def show(name):
    """The picture path and the values of a preset, in the add-on's stored
    form, by field; and its leaves, as the text of each "leaves.*" field,
    or None for a preset stored without leaves."""
    text = command.run(["preset", "show", name] + command.presets_arguments())
    picture = ""
    values = {}
    leaves = None
    controls = {c["field"]: c for c in panel_model.parameters(panel_model.panel())}
    for line in text.splitlines():
        if line.startswith("picture "):
            picture = line[len("picture "):].strip()
            continue
        if line == "leaves":
            leaves = {}
            continue
        words = line.split(None, 1)
        if len(words) != 2 or not line.startswith("  "):
            continue
        if leaves is not None:
            leaves[words[0]] = words[1].strip()
        elif words[0] in controls:
            values[words[0]] = _shown_value(controls[words[0]], words[1].strip())
    return picture, values, leaves


def _shown_value(control, text):
    """A value as the command shows it (panel units: "40 %", "11.4592°",
    "0.03 m", a choice's text, "[x]") in the stored form."""
    kind = control["kind"]
    if kind == "checkbox":
        return text == "[x]"
    if kind == "choice":
        return str(control["choices"].index(text))
    number = text.rstrip("%°m ").strip()
    if kind == "integer":
        return int(number)
    if kind == "angle":
        return math.radians(float(number))
    return float(number)


def preview(name, picture):
    """The icon ID of a preset's picture, loaded once."""
    global _previews
    if not picture:
        return 0
    if _previews is None:
        _previews = compat.preview_collection()
    key = picture
    if key not in _previews:
        _previews.load(key, picture, "IMAGE")
    return _previews[key].icon_id


def release():
    global _previews
    if _previews is not None:
        compat.remove_preview_collection(_previews)
        _previews = None
_catalogue = None
