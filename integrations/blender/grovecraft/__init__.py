"""Grovecraft in Blender: grows trees from crown meshes with the installed
grovecraft command and imports them beside their crowns."""

bl_info = {
    "name": "Grovecraft",
    "author": "Grovecraft",
    "version": (1, 6, 0),
    "blender": (3, 0, 0),
    "location": "View3D > Sidebar > Grovecraft",
    "description": "Grow trees from crown meshes with the grovecraft command",
    "category": "Add Mesh",
}

import json
import os
import tempfile

import bpy

from . import command, crown_file, grow_job, leaf_panel, panel_model, presets, regrow, tree_object

_parameters_class = None
_leaves_class = None
_loading = False  # set while a preset's values are written into the properties


def description():
    return panel_model.panel()


def refresh_control(panel):
    """The tool's "Refresh" choice: the add-on's own switch between building
    on a button and building on every edit, not a value handed to the tool."""
    for control in panel_model.parameters(panel):
        if control["kind"] == "choice" and "RealTime" in control.get("choices", []):
            return control
    return None


def is_realtime(scene):
    control = refresh_control(description())
    values = parameters_of(scene)
    return bool(control and values and control["choices"][int(getattr(values, control["field"]))] == "RealTime")


def parameters_of(scene):
    return getattr(scene, "grovecraft_parameters", None) if _parameters_class else None


def leaves_of(scene):
    return getattr(scene, "grovecraft_leaves", None) if _leaves_class else None


def grow_arguments(scene):
    """The grow command's options for the panel's current values."""
    panel = description()
    settings = scene.grovecraft
    arguments = []
    baseline = None
    if settings.preset:
        arguments += ["--preset", settings.preset] + command.presets_arguments()
        baseline = json.loads(settings.preset_values or "{}")
    arguments += panel_model.changed_sets(parameters_of(scene), panel, baseline, own_fields(panel))
    arguments += leaf_panel.arguments(leaves_of(scene), panel["leaves"], bool(settings.preset), command.bpy_path)
    # The LOD options (--lod) join here, from a section of their own.
    return arguments


def own_fields(panel):
    refresh = refresh_control(panel)
    return (refresh["field"],) if refresh else ()


def crowns_of(context):
    """The selected crowns: selected meshes that are not trees, and the
    crowns of selected trees."""
    crowns = []
    for obj in context.selected_objects:
        if obj.type != "MESH":
            continue
        crown = obj.grovecraft.crown if tree_object.is_tree(obj) else obj
        if crown and crown not in crowns:
            crowns.append(crown)
    return crowns


def on_parameter_edit(self, context):
    if _loading or not is_realtime(context.scene):
        return
    try:
        arguments = grow_arguments(context.scene)
    except Exception as error:
        context.scene.grovecraft.status = str(error)
        return
    depsgraph = context.evaluated_depsgraph_get()
    for crown in crowns_of(context):
        regrow.request(crown, depsgraph, arguments)


def ensure_parameters():
    """Registers the properties of the tool's panel, from the command, once."""
    global _parameters_class
    if _parameters_class is None:
        cls = panel_model.parameter_group(description(), on_parameter_edit)
        bpy.utils.register_class(cls)
        bpy.types.Scene.grovecraft_parameters = bpy.props.PointerProperty(type=cls)
        _parameters_class = cls
    ensure_leaves()
    return _parameters_class


def ensure_leaves():
    """Registers the properties of the leaf section, from the command, once."""
    global _leaves_class
    if _leaves_class is None:
        cls = leaf_panel.leaf_group(description()["leaves"], on_parameter_edit)
        bpy.utils.register_class(cls)
        bpy.types.Scene.grovecraft_leaves = bpy.props.PointerProperty(type=cls)
        _leaves_class = cls


_tab_items = []  # kept here: Blender needs the texts of dynamic items to outlive the call


def tab_items(self, context):
    if not _tab_items and _parameters_class is not None:
        _tab_items.extend((str(i), tab["label"], tab["label"]) for i, tab in enumerate(description()["tabs"]))
    return _tab_items


class GrovecraftPreferences(bpy.types.AddonPreferences):
    bl_idname = __package__

    command: bpy.props.StringProperty(
        name="grovecraft command", subtype="FILE_PATH",
        description="The installed grovecraft command; empty: grovecraft on the PATH")
    presets_folder: bpy.props.StringProperty(
        name="Presets folder", subtype="DIR_PATH",
        description="The presets folder; empty: the command's own (the user's data folder)")

    def draw(self, context):
        self.layout.prop(self, "command")
        self.layout.prop(self, "presets_folder")
        try:
            self.layout.label(text="Using " + command.command_path())
        except command.CommandMissing as missing:
            self.layout.label(text=str(missing), icon="ERROR")


class GrovecraftTreeLink(bpy.types.PropertyGroup):
    is_tree: bpy.props.BoolProperty(name="Grown tree", default=False)
    crown: bpy.props.PointerProperty(name="Crown", type=bpy.types.Object)


class GrovecraftSettings(bpy.types.PropertyGroup):
    tab: bpy.props.EnumProperty(name="Tab", items=tab_items)
    preset: bpy.props.StringProperty(name="Preset", description="The preset the values start from")
    preset_values: bpy.props.StringProperty(options={"HIDDEN"})
    status: bpy.props.StringProperty(name="Status")


class GROVECRAFT_OT_grow(bpy.types.Operator):
    """Grow a tree from each selected crown mesh with the grovecraft command"""
    bl_idname = "grovecraft.grow"
    bl_label = "Grow tree from crown"
    bl_options = {"REGISTER", "UNDO"}

    @classmethod
    def poll(cls, context):
        return any(obj.type == "MESH" for obj in context.selected_objects)

    def execute(self, context):
        try:
            ensure_parameters()
            arguments = grow_arguments(context.scene)
            depsgraph = context.evaluated_depsgraph_get()
            jobs = [grow_job.GrowJob(crown, depsgraph, arguments) for crown in crowns_of(context)]
            for job in jobs:
                job.start()
            trees = []
            for job in jobs:
                job.wait()
                trees.append(job.finish())
        except (command.CommandMissing, command.CommandFailed, grow_job.GrowError, RuntimeError, OSError) as error:
            context.scene.grovecraft.status = str(error)
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        context.scene.grovecraft.status = "Grew " + ", ".join(tree.name for tree in trees)
        self.report({"INFO"}, context.scene.grovecraft.status)
        return {"FINISHED"}


class GROVECRAFT_OT_load_panel(bpy.types.Operator):
    """Read the tool's panel from the grovecraft command again"""
    bl_idname = "grovecraft.load_panel"
    bl_label = "Load the tool's panel"

    def execute(self, context):
        panel_model.forget()
        _tab_items.clear()
        try:
            ensure_parameters()
        except (command.CommandMissing, command.CommandFailed, OSError, ValueError) as error:
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        return {"FINISHED"}


class GROVECRAFT_OT_load_preset(bpy.types.Operator):
    """Start from this preset's values"""
    bl_idname = "grovecraft.load_preset"
    bl_label = "Load Preset"
    bl_options = {"REGISTER", "UNDO"}

    name: bpy.props.StringProperty()

    def execute(self, context):
        global _loading
        try:
            ensure_parameters()
            _picture, values, leaves = presets.show(self.name) if self.name else ("", {}, None)
        except (command.CommandMissing, command.CommandFailed, OSError, ValueError) as error:
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        scene = context.scene
        params = parameters_of(scene)
        refresh = refresh_control(description())
        _loading = True
        try:
            for control in panel_model.parameters(description()):
                field = control["field"]
                if refresh and field == refresh["field"]:
                    continue
                if self.name:
                    setattr(params, field, values.get(field, getattr(params, field)))
                else:
                    params.property_unset(field)
            leaf_panel.load(leaves_of(scene), description()["leaves"], leaves)
        finally:
            _loading = False
        scene.grovecraft.preset = self.name
        scene.grovecraft.preset_values = json.dumps({f: getattr(params, f) for f in values})
        on_parameter_edit(None, context)
        return {"FINISHED"}


class GROVECRAFT_OT_add_preset(bpy.types.Operator):
    """Grow the active crown's tree and store its values and picture as a preset"""
    bl_idname = "grovecraft.add_preset"
    bl_label = "Add Preset"

    name: bpy.props.StringProperty(name="Name")
    replace: bpy.props.BoolProperty(name="Replace a preset of this name")

    @classmethod
    def poll(cls, context):
        return context.active_object is not None and context.active_object.type == "MESH"

    def invoke(self, context, event):
        return context.window_manager.invoke_props_dialog(self)

    def execute(self, context):
        crowns = crowns_of(context)[:1]
        if not crowns or not self.name:
            self.report({"ERROR"}, "Add Preset needs a name and a selected crown")
            return {"CANCELLED"}
        try:
            with tempfile.TemporaryDirectory(prefix="grovecraft-") as folder:
                crown_path = os.path.join(folder, "crown.obj")
                faces, _foot = crown_file.write_crown(crowns[0], context.evaluated_depsgraph_get(), crown_path)
                if faces == 0:
                    raise grow_job.GrowError("%s: the crown has no faces" % crowns[0].name)
                arguments = ["preset", "add", self.name, crown_path] + command.presets_arguments()
                arguments += panel_model.changed_sets(parameters_of(context.scene), description(), None,
                                                      own_fields(description()))
                arguments += leaf_panel.preset_arguments(leaves_of(context.scene), description()["leaves"])
                command.run(arguments + (["--replace"] if self.replace else []))
        except (command.CommandMissing, command.CommandFailed, grow_job.GrowError, OSError) as error:
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        presets.forget()
        self.report({"INFO"}, "Added preset " + self.name)
        return {"FINISHED"}


class GROVECRAFT_OT_refresh_presets(bpy.types.Operator):
    """List the presets folder again"""
    bl_idname = "grovecraft.refresh_presets"
    bl_label = "Refresh Presets"

    def execute(self, context):
        presets.forget()
        return {"FINISHED"}


class GROVECRAFT_PT_panel(bpy.types.Panel):
    bl_label = "Grovecraft"
    bl_idname = "GROVECRAFT_PT_panel"
    bl_space_type = "VIEW_3D"
    bl_region_type = "UI"
    bl_category = "Grovecraft"

    def draw(self, context):
        layout = self.layout
        if _parameters_class is None:
            # The properties are registered by register() or the button, never while drawing.
            try:
                command.command_path()
                layout.label(text="The tool's panel is not loaded yet", icon="INFO")
            except command.CommandMissing as missing:
                layout.label(text=str(missing), icon="ERROR")
            layout.operator(GROVECRAFT_OT_load_panel.bl_idname)
            return
        panel = description()
        scene = context.scene
        params = parameters_of(scene)
        layout.label(text=panel["title"])
        draw_controls(layout, params, panel["controls"])
        row = layout.row()
        row.scale_y = 1.4
        row.operator(GROVECRAFT_OT_grow.bl_idname, icon="OUTLINER_OB_FORCE_FIELD")
        if is_realtime(scene):
            layout.label(text="Growing..." if regrow.busy() else "RealTime: regrows the selected crowns on edits")
        for message in regrow.messages() + ([scene.grovecraft.status] if scene.grovecraft.status else []):
            layout.label(text=message)
        layout.row().prop(scene.grovecraft, "tab", expand=True)
        tab = panel["tabs"][int(scene.grovecraft.tab)]
        draw_controls(layout.column(), params, tab["controls"])


def draw_controls(layout, params, controls):
    for control in controls:
        if control.get("field") and control.get("shown", True):
            if control["kind"] == "choice":
                row = layout.split(factor=0.45)
                row.label(text=control["label"])
                row.prop(params, control["field"], text="")
            else:
                layout.prop(params, control["field"])
        if control.get("dividerAfter"):
            layout.separator()


class GROVECRAFT_PT_leaves(bpy.types.Panel):
    bl_label = "Leaves"
    bl_idname = "GROVECRAFT_PT_leaves"
    bl_space_type = "VIEW_3D"
    bl_region_type = "UI"
    bl_category = "Grovecraft"
    bl_parent_id = "GROVECRAFT_PT_panel"

    @classmethod
    def poll(cls, context):
        return _leaves_class is not None

    def draw(self, context):
        leaf_panel.draw(self.layout, leaves_of(context.scene), description()["leaves"])


# The LOD section (--lod) comes here, as a panel of its own beside "Leaves".


class GROVECRAFT_PT_presets(bpy.types.Panel):
    bl_label = "Presets"
    bl_idname = "GROVECRAFT_PT_presets"
    bl_space_type = "VIEW_3D"
    bl_region_type = "UI"
    bl_category = "Grovecraft"
    bl_parent_id = "GROVECRAFT_PT_panel"

    def draw(self, context):
        layout = self.layout
        settings = context.scene.grovecraft
        try:
            shelf = presets.catalogue()
        except (command.CommandMissing, command.CommandFailed, OSError) as error:
            layout.label(text=str(error), icon="ERROR")
            return
        row = layout.row()
        row.label(text="Starting from: " + (settings.preset or "the tool's defaults"))
        row.operator(GROVECRAFT_OT_refresh_presets.bl_idname, text="", icon="FILE_REFRESH")
        layout.operator(GROVECRAFT_OT_load_preset.bl_idname, text="Defaults").name = ""
        grid = layout.grid_flow(columns=2, even_columns=True)
        for name, picture in shelf:
            cell = grid.column()
            icon = presets.preview(name, picture)
            if icon:
                cell.template_icon(icon_value=icon, scale=4.0)
            cell.operator(GROVECRAFT_OT_load_preset.bl_idname, text=name,
                          depress=(name == settings.preset)).name = name
        layout.operator(GROVECRAFT_OT_add_preset.bl_idname, icon="ADD")


classes = (
    GrovecraftPreferences,
    GrovecraftTreeLink,
    GrovecraftSettings,
    GROVECRAFT_OT_grow,
    GROVECRAFT_OT_load_panel,
    GROVECRAFT_OT_load_preset,
    GROVECRAFT_OT_add_preset,
    GROVECRAFT_OT_refresh_presets,
    GROVECRAFT_PT_panel,
    GROVECRAFT_PT_leaves,
    GROVECRAFT_PT_presets,
)


def menu_entry(self, context):
    self.layout.operator(GROVECRAFT_OT_grow.bl_idname, icon="OUTLINER_OB_FORCE_FIELD")


def register():
    for cls in classes:
        bpy.utils.register_class(cls)
    bpy.types.Object.grovecraft = bpy.props.PointerProperty(type=GrovecraftTreeLink)
    bpy.types.Scene.grovecraft = bpy.props.PointerProperty(type=GrovecraftSettings)
    bpy.types.VIEW3D_MT_object.append(menu_entry)
    try:
        ensure_parameters()
    except (command.CommandMissing, command.CommandFailed, OSError, ValueError):
        pass  # the panel tells what is missing and loads the parameters once it is there


def unregister():
    global _parameters_class, _leaves_class
    regrow.cancel_all()
    presets.release()
    bpy.types.VIEW3D_MT_object.remove(menu_entry)
    if _parameters_class is not None:
        del bpy.types.Scene.grovecraft_parameters
        bpy.utils.unregister_class(_parameters_class)
        _parameters_class = None
    if _leaves_class is not None:
        del bpy.types.Scene.grovecraft_leaves
        bpy.utils.unregister_class(_leaves_class)
        _leaves_class = None
    del bpy.types.Scene.grovecraft
    del bpy.types.Object.grovecraft
    for cls in reversed(classes):
        bpy.utils.unregister_class(cls)
    panel_model.forget()
    _tab_items.clear()
