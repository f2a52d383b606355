"""The tool's panel, as `grovecraft panel --json` describes it, turned into
Blender properties.

Nothing about the tool's parameters is written here: labels, kinds, units,
ranges, choices and defaults all come from the command, read once and kept
for the session.
"""

import json
import math

import bpy

from . import command

_panel = None


def panel():
    """The panel description, read from the command on first use."""
    global _panel
    if _panel is None:
        _panel = json.loads(command.run(["panel", "--json"]))
    return _panel


def forget():
    global _panel
    _panel = None


def parameters(description):
    """The controls that carry a field --set takes, outside the tabs first."""
    controls = list(description["controls"])
    for tab in description["tabs"]:
        controls += tab["controls"]
    return [c for c in controls if c.get("field") and c.get("shown", True)]


def stored_value(control, record_value):
    """A record value as the add-on's property holds it: the panel's units,
    except angles, which Blender keeps in radians and shows in degrees."""
    kind = control["kind"]
    if kind == "choice":
        return str(int(record_value))
    if kind == "checkbox":
        return bool(record_value)
    if kind == "integer":
        return int(record_value)
    if kind == "angle":
        return float(record_value)
    return float(record_value) * control["scale"]


def set_text(control, stored):
    """The VALUE of --set FIELD=VALUE for a property's value."""
    kind = control["kind"]
    if kind == "choice":
        return str(int(stored))
    if kind == "checkbox":
        return "1" if stored else "0"
    if kind == "integer":
        return str(int(stored))
    if kind == "angle":
        return "%.7gdeg" % math.degrees(stored)
    return "%.7g%s" % (stored, control["setSuffix"])


def _soft_range(control, options):
    bounds = control.get("range")
    if not bounds or control["kind"] in ("choice", "checkbox"):
        return
    low, high = bounds["minimum"], bounds["maximum"]
    if control["kind"] == "angle":
        low, high = math.radians(low), math.radians(high)
    if control["kind"] == "integer":
        options["soft_min"], options["soft_max"] = int(low), int(high)
    else:
        options["soft_min"], options["soft_max"] = float(low), float(high)


def blender_property(control, on_update):
    """The Blender property for one control."""
    label = control["label"]
    description = "%s (%s)" % (label, control["field"])
    default = stored_value(control, control["default"])
    options = {"name": label, "description": description, "default": default, "update": on_update}
    kind = control["kind"]
    if kind == "choice":
        items = [(str(i), text, text) for i, text in enumerate(control["choices"])]
        return bpy.props.EnumProperty(items=items, **options)
    if kind == "checkbox":
        return bpy.props.BoolProperty(**options)
    _soft_range(control, options)
    if kind == "integer":
        return bpy.props.IntProperty(**options)
    if kind == "angle":
        return bpy.props.FloatProperty(subtype="ANGLE", unit="ROTATION", precision=4, **options)
    if kind == "distance":
        return bpy.props.FloatProperty(subtype="DISTANCE", unit="LENGTH", precision=4, **options)
    if kind == "percent":
        return bpy.props.FloatProperty(subtype="PERCENTAGE", precision=1, **options)
    return bpy.props.FloatProperty(precision=3, **options)


def parameter_group(description, on_update):
    """A PropertyGroup class with one property per parameter of the panel."""
    annotations = {c["field"]: blender_property(c, on_update) for c in parameters(description)}
    return type("GrovecraftParameters", (bpy.types.PropertyGroup,), {"__annotations__": annotations})


def changed_sets(values, description, baseline=None, skip=()):
    """--set arguments for the values that differ from the baseline (the
    loaded preset's values) or else from the panel's defaults, so that an
    untouched value reaches the tool exactly as the tool itself holds it.
    Fields in skip are left out."""
    arguments = []
    for control in parameters(description):
        field = control["field"]
        if field in skip:
            continue
        current = getattr(values, field)
        if baseline is not None and field in baseline:
            reference = baseline[field]
        else:
            reference = values.bl_rna.properties[field].default
        if _differs(control, current, reference):
            arguments += ["--set", "%s=%s" % (field, set_text(control, current))]
    return arguments


def _differs(control, current, reference):
    if control["kind"] in ("integer", "checkbox", "choice"):
        return current != reference
    return abs(current - reference) > 1e-6 * max(1.0, abs(reference))
