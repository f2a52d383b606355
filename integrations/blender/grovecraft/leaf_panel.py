"""The sidebar's "Leaves" section, as the "leaves" member of `grovecraft
panel --json` describes it: the leaf kind, every leaf field and an optional
leaf picture, turned into Blender properties and into the grow command's
options.

Nothing about the leaves is written here: kinds, labels, kinds of value,
ranges, choices and each kind's defaults all come from the command.
"""

import math

import bpy

NONE = "none"
_resetting = False  # set while a new kind's defaults are written into the fields


def attribute(field):
    """The property's name for a leaf field: "leaves.density" -> "density"."""
    return field["field"].split(".", 1)[1]


def stored_value(field, value):
    """A kind's default as the property holds it (a choice by its text)."""
    if field["kind"] == "choice":
        return str(value)
    if field["kind"] == "count":
        return int(value)
    return float(value)


def load(values, leaves, shown):
    """Puts a preset's leaves (presets.show's text by field) into the
    section, or turns the leaves off for a preset without: the section then
    grows the preset's own leaves. The kind is the one of the preset's
    picture, whose defaults the preset's values then replace."""
    if not shown:
        values.kind = NONE
        return
    picture = shown.get("leaves.picture")
    values.kind = picture if picture in leaves["kinds"][1:] else leaves["kinds"][1]
    for field in leaves["fields"]:
        if field["field"] in shown:
            setattr(values, attribute(field), stored_value(field, shown[field["field"]]))


def set_text(field, stored):
    """The VALUE of --set leaves.FIELD=VALUE for a property's value; angles
    are held and handed over in radians."""
    if field["kind"] == "choice":
        return stored
    if field["kind"] == "count":
        return str(int(stored))
    return "%.7g" % stored  # Blender holds single precision


def _property(field, default, on_update):
    options = {"name": field["label"], "description": "%s (%s)" % (field["description"], field["field"]),
               "default": stored_value(field, default), "update": on_update}
    kind = field["kind"]
    if kind == "choice":
        return bpy.props.EnumProperty(items=[(c, c, c) for c in field["choices"]], **options)
    low, high = field["range"]["minimum"], field["range"]["maximum"]
    if kind == "count":
        return bpy.props.IntProperty(min=int(low), max=int(high), **options)
    options.update(min=low, max=high)
    if kind == "angle":
        return bpy.props.FloatProperty(subtype="ANGLE", unit="ROTATION", precision=3, **options)
    if kind == "fraction":
        return bpy.props.FloatProperty(subtype="FACTOR", precision=3, **options)
    return bpy.props.FloatProperty(precision=3, soft_max=min(high, max(10.0, 4 * float(default))), **options)


def leaf_group(leaves, on_edit):
    """A PropertyGroup class for the leaf section; on_edit(self, context)
    runs after every edit (a new kind once, after its defaults are in)."""
    first = leaves["kinds"][1] if len(leaves["kinds"]) > 1 else None

    def on_field(self, context):
        if not _resetting:
            on_edit(self, context)

    def on_kind(self, context):
        global _resetting
        if self.kind != NONE:
            _resetting = True
            try:
                for field in leaves["fields"]:
                    setattr(self, attribute(field), stored_value(field, field["defaults"][self.kind]))
            finally:
                _resetting = False
        on_edit(self, context)

    annotations = {
        "kind": bpy.props.EnumProperty(name="Leaves", items=[(k, k.capitalize(), k) for k in leaves["kinds"]],
                                       default=NONE, update=on_kind),
        "texture": bpy.props.StringProperty(name="Leaf picture", subtype="FILE_PATH", update=on_field,
                                            description="A leaf picture of your own (.png, RGBA, base at the "
                                                        "bottom); empty: the kind's own"),
    }
    for field in leaves["fields"]:
        annotations[attribute(field)] = _property(field, field["defaults"][first], on_field)
    return type("GrovecraftLeaves", (bpy.types.PropertyGroup,), {"__annotations__": annotations})


def arguments(values, leaves, with_preset, absolute_path):
    """The grow options for the section's values: the kind, the fields that
    differ from the kind's defaults, the picture. No kind and no preset:
    nothing, so the tree is the tool's alone; no kind with a preset:
    "none", so a preset's own leaves stay off."""
    if values is None:
        return []
    if values.kind == NONE:
        return [leaves["option"], NONE] if with_preset else []
    result = preset_arguments(values, leaves)
    if values.texture:
        result += [leaves["textureOption"], absolute_path(values.texture)]
    return result


def preset_arguments(values, leaves):
    """The options of `preset add` that store the section's leaves with a
    preset (a preset keeps no picture file): the kind and changed fields."""
    if values is None or values.kind == NONE:
        return []
    result = [leaves["option"], values.kind]
    for field in leaves["fields"]:
        current = getattr(values, attribute(field))
        if _differs(field, current, stored_value(field, field["defaults"][values.kind])):
            result += ["--set", "%s=%s" % (field["field"], set_text(field, current))]
    return result


def _differs(field, current, default):
    if field["kind"] in ("choice", "count"):
        return current != default
    # Blender keeps single-precision floats.
    return not math.isclose(current, default, rel_tol=1e-6, abs_tol=1e-9)


def draw(layout, values, leaves):
    layout.prop(values, "kind")
    if values.kind == NONE:
        return
    for field in leaves["fields"]:
        if field["kind"] == "choice":
            row = layout.split(factor=0.45)
            row.label(text=field["label"])
            row.prop(values, attribute(field), text="")
        else:
            layout.prop(values, attribute(field))
    layout.prop(values, "texture")
