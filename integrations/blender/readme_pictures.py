"""Makes the README's pictures of the add-on (scripts/blender-pictures):

    blender [-b] --factory-startup [--enable-event-simulate] --python readme_pictures.py -- ADDON.zip GROVECRAFT FOLDER

grows the round sample's tree with the add-on from the sample crown brought
into the scene, renders it with Workbench into FOLDER/blender-tree.png and,
with a window (under a virtual X server, with --enable-event-simulate),
takes a picture of the 3D view with the add-on's sidebar into
FOLDER/blender-panel.png.
"""

import os
import subprocess
import sys
import tempfile

import bpy

ZIP, COMMAND, OUT = sys.argv[sys.argv.index("--") + 1:][:3]
# Ctrl + wheel over the sidebar moves to the next tab; the add-on's comes
# after Item, Tool and View.
TAB_STEPS = 3
SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples", "round.obj")


def set_up():
    bpy.ops.preferences.addon_install(filepath=ZIP)
    bpy.ops.preferences.addon_enable(module="grovecraft")
    prefs = bpy.context.preferences.addons["grovecraft"].preferences
    prefs.command = COMMAND
    # A presets folder of its own, with one preset, instead of the user's.
    prefs.presets_folder = tempfile.mkdtemp(prefix="grovecraft-presets-")
    subprocess.run([COMMAND, "preset", "add", "slender", SAMPLE, "--presets", prefs.presets_folder,
                    "--set", "branches=90", "--set", "treeCenter=60%"], check=True)
    bpy.ops.grovecraft.load_panel()
    bpy.ops.object.select_all(action="SELECT")
    bpy.ops.object.delete()
    # The round sample crown, as an artist would have modelled it here.
    bpy.ops.wm.obj_import(filepath=SAMPLE, forward_axis="NEGATIVE_Z", up_axis="Y")
    crown = bpy.context.selected_objects[0]
    crown.name = "Crown"
    bpy.context.view_layer.objects.active = crown
    bpy.context.scene.grovecraft_parameters.renderType = "1"  # Polygonal
    bpy.context.scene.grovecraft_leaves.kind = "broadleaf"
    bpy.ops.grovecraft.grow()
    return crown


def render(crown):
    scene = bpy.context.scene
    crown.hide_render = True
    tree = [obj for obj in bpy.data.objects if obj.grovecraft.is_tree][0]
    zs = [(tree.matrix_world @ v.co).z for v in tree.data.vertices]
    height = max(zs) - min(zs)
    bpy.ops.object.empty_add(location=(0, 0, min(zs) + height * 0.48))
    target = bpy.context.active_object
    bpy.ops.object.camera_add(location=(height * 1.2, -height * 1.2, height * 0.5))
    scene.camera = bpy.context.active_object
    scene.camera.data.lens = 50
    scene.camera.constraints.new("TRACK_TO").target = target
    bpy.ops.mesh.primitive_plane_add(size=30, location=(0, 0, 0))
    ground = bpy.context.active_object
    ground.data.materials.append(bpy.data.materials.new("Ground"))
    ground.data.materials[0].diffuse_color = (0.55, 0.6, 0.45, 1)
    scene.render.engine = "BLENDER_WORKBENCH"
    shading = scene.display.shading
    shading.light = "STUDIO"
    shading.color_type = "TEXTURE"
    shading.show_shadows = True
    shading.show_cavity = True
    scene.display.render_aa = "8"
    scene.render.resolution_x = scene.render.resolution_y = 720
    scene.world.color = (0.8, 0.86, 0.95)
    scene.render.filepath = os.path.join(OUT, "blender-tree.png")
    bpy.ops.render.render(write_still=True)
    for obj in (ground, target, scene.camera):
        bpy.data.objects.remove(obj)
    crown.hide_render = False


def view3d():
    for area in bpy.context.window.screen.areas:
        if area.type == "VIEW_3D":
            return area
    return None


def show_sidebar(crown):
    """The crown selected and drawn as a wire around its tree, the view on
    both, the sidebar open."""
    bpy.context.window.event_simulate(type="ESC", value="PRESS")  # the splash
    for obj in bpy.data.objects:
        obj.select_set(obj == crown)
    bpy.context.view_layer.objects.active = crown
    crown.display_type = "WIRE"
    area = view3d()
    space = area.spaces.active
    space.show_region_ui = True
    space.shading.type = "SOLID"
    space.shading.color_type = "TEXTURE"
    window_region = [r for r in area.regions if r.type == "WINDOW"][0]
    with bpy.context.temp_override(area=area, region=window_region):
        bpy.ops.view3d.view_all(center=True)


def cycle_to_addon_tab():
    area = view3d()
    region = [r for r in area.regions if r.type == "UI"][0]
    # Over the strip of tabs at the region's right edge, away from any field
    # that the wheel would change.
    x, y = region.x + region.width - 10, region.y + region.height // 2
    bpy.context.window.event_simulate(type="MOUSEMOVE", value="NOTHING", x=x, y=y)
    for _ in range(TAB_STEPS):
        bpy.context.window.event_simulate(type="WHEELDOWNMOUSE", value="PRESS", x=x, y=y, ctrl=True)


def screenshot():
    with bpy.context.temp_override(area=view3d()):
        bpy.ops.screen.screenshot_area(filepath=os.path.join(OUT, "blender-panel.png"))


def main():
    crown = set_up()
    render(crown)
    if bpy.app.background:
        return
    steps = [lambda: show_sidebar(crown), cycle_to_addon_tab, screenshot, bpy.ops.wm.quit_blender]

    def next_step():
        steps.pop(0)()
        return 1.0 if steps else None

    bpy.app.timers.register(next_step, first_interval=2.0)


main()
