"""The Blender add-on, end to end in Blender's background mode:

    blender -b --factory-startup --python-exit-code 1 --python tests/blender/addon_test.py -- ADDON.zip GROVECRAFT

installs the add-on zip, grows trees from a UV sphere with the command and
checks what comes into the scene. Each check raises on failure.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import bpy

ZIP, COMMAND = sys.argv[sys.argv.index("--") + 1:][:2]
PRESETS = tempfile.mkdtemp(prefix="grovecraft-presets-")
CROWN_AT = (2.0, -1.0, 3.0)
RADIUS = 1.0


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def choice(field, text):
    """A choice property's value for the choice's text, as the panel lists it."""
    import grovecraft.panel_model as panel_model
    for control in panel_model.parameters(panel_model.panel()):
        if control["field"] == field:
            return str(control["choices"].index(text))
    raise KeyError(field)


def trees():
    return [obj for obj in bpy.data.objects if obj.grovecraft.is_tree]


def positions(obj):
    return [tuple(round(c, 6) for c in v.co) for v in obj.data.vertices]


def grow():
    result = bpy.ops.grovecraft.grow()
    check(result == {"FINISHED"}, "grow: %s" % result)
    grown = trees()
    check(len(grown) == 1, "one tree per crown, found %s" % [t.name for t in grown])
    return grown[0]


def install():
    bpy.ops.preferences.addon_install(filepath=ZIP)
    bpy.ops.preferences.addon_enable(module="grovecraft")
    prefs = bpy.context.preferences.addons["grovecraft"].preferences
    prefs.command = COMMAND
    prefs.presets_folder = PRESETS
    check(bpy.ops.grovecraft.load_panel() == {"FINISHED"}, "the panel loads from the command")


def make_crown():
    bpy.ops.object.select_all(action="SELECT")
    bpy.ops.object.delete()
    bpy.ops.mesh.primitive_uv_sphere_add(radius=RADIUS, location=CROWN_AT, segments=16, ring_count=8)
    return bpy.context.active_object


def check_tree(tree, crown):
    mesh = tree.data
    check(len(mesh.vertices) > 100 and len(mesh.polygons) > 100,
          "points and faces: %d, %d" % (len(mesh.vertices), len(mesh.polygons)))
    check([uv.name for uv in mesh.uv_layers] == ["GC_branch"], "UV map: %s" % [uv.name for uv in mesh.uv_layers])
    materials = sorted(m.name for m in mesh.materials if m)
    check(materials and all(name.startswith("GC_") for name in materials), "materials: %s" % materials)
    check(tree.grovecraft.crown == crown, "the tree names its crown")
    for name in ("GC_range", "GC_thick"):
        group = tree.vertex_groups.get(name)
        check(group is not None, "weight map %s as a vertex group" % name)
        weights = [g.weight for v in mesh.vertices for g in v.groups if g.group == group.index]
        check(len(weights) == len(mesh.vertices), "%s weighs every vertex: %d of %d"
              % (name, len(weights), len(mesh.vertices)))
        check(min(weights) >= 0 and max(weights) <= 1 and max(weights) > min(weights), name + " weights")
    check("GC_vectors" in mesh.attributes, "the tool's other maps as attributes: %s" % list(mesh.attributes.keys()))

    # Standing under the crown: the trunk reaches the ground below the
    # sphere's centre, nothing rises above the sphere by more than the tips'
    # jitter (0.1 m by default) and thickness.
    xs, ys, zs = zip(*[tuple(tree.matrix_world @ v.co) for v in mesh.vertices])
    top = CROWN_AT[2] + RADIUS
    check(top - 0.5 < max(zs) <= top + 0.15, "the tree does not end at its crown: top %g, crown %g" % (max(zs), top))
    check(min(zs) < 0.2, "the tree does not reach the ground: lowest %g" % min(zs))
    low = [(x, y) for x, y, z in zip(xs, ys, zs) if abs(z) < 0.05]
    check(low, "no points at the ground")
    cx = sum(x for x, _ in low) / len(low)
    cy = sum(y for _, y in low) / len(low)
    check(abs(cx - CROWN_AT[0]) < RADIUS and abs(cy - CROWN_AT[1]) < RADIUS,
          "the trunk stands at (%g, %g), not under the crown at %s" % (cx, cy, CROWN_AT[:2]))


def crown_state(crown):
    return (crown.name, [tuple(v.co) for v in crown.data.vertices], [tuple(r) for r in crown.matrix_world],
            len(crown.data.polygons), crown.select_get())


def realtime_regrow(params, seeds):
    """Edits the seed in turn with RealTime on, then waits for the builds."""
    import grovecraft.regrow as regrow
    params.refreshMode = choice("refreshMode", "RealTime")
    for seed in seeds:
        params.randomSeed = seed
    deadline = time.time() + 60
    while regrow.busy() and time.time() < deadline:
        regrow.poll()
        time.sleep(0.02)
    check(not regrow.busy(), "RealTime builds ended")
    check(not regrow.messages(), "RealTime problems: %s" % regrow.messages())
    params.refreshMode = choice("refreshMode", "Manual")


def test_command_missing(params):
    prefs = bpy.context.preferences.addons["grovecraft"].preferences
    prefs.command = os.path.join(PRESETS, "no-such-grovecraft")
    try:
        bpy.ops.grovecraft.grow()
        raise AssertionError("grow ran without the command")
    except RuntimeError as error:
        check("does not exist or cannot run" in str(error) and "Preferences" in str(error), str(error))
    finally:
        prefs.command = COMMAND


def test_two_crowns_and_a_faceless_one(crown):
    """Each selected crown grows its own tree under it; a mesh without faces
    is refused by name, and the trees stay."""
    bpy.ops.mesh.primitive_ico_sphere_add(radius=RADIUS, location=(-3.0, 2.0, 3.5))
    second = bpy.context.active_object
    for obj in bpy.data.objects:
        obj.select_set(obj in (crown, second))
    result = bpy.ops.grovecraft.grow()
    check(result == {"FINISHED"}, "grow two: %s" % result)
    by_crown = {t.grovecraft.crown.name: t for t in trees()}
    check(sorted(by_crown) == sorted([crown.name, second.name]), "a tree per crown: %s" % by_crown)
    for obj in (crown, second):
        foot = by_crown[obj.name].location
        check(abs(foot.x - obj.location.x) < 1e-4 and abs(foot.y - obj.location.y) < 1e-4 and foot.z == 0,
              "%s's tree stands at %s" % (obj.name, tuple(foot)))

    mesh = bpy.data.meshes.new("Points only")
    mesh.from_pydata([(0, 0, 1), (1, 0, 1), (0, 1, 1)], [(0, 1)], [])
    faceless = bpy.data.objects.new("Points only", mesh)
    bpy.context.scene.collection.objects.link(faceless)
    for obj in bpy.data.objects:
        obj.select_set(obj == faceless)
    try:
        bpy.ops.grovecraft.grow()
        raise AssertionError("a crown without faces grew")
    except RuntimeError as error:
        check("Points only: the crown has no faces" in str(error), str(error))
    check(len(trees()) == 2, "the trees stay after a refused crown")
    for obj in (second, faceless):
        remove_tree_and_crown(obj)
    crown.select_set(True)
    bpy.context.view_layer.objects.active = crown


def remove_tree_and_crown(obj):
    for tree in trees():
        if tree.grovecraft.crown == obj:
            bpy.data.objects.remove(tree)
    bpy.data.objects.remove(obj)


def test_preset(params):
    import grovecraft.presets as presets
    crown_file = os.path.join(PRESETS, "crown.obj")
    with open(crown_file, "w") as out:
        out.write("v -1 2 -1\nv 1 2 -1\nv 1 2 1\nv -1 2 1\nv 0 4 0\nf 1 2 3 4\nf 1 2 5\nf 2 3 5\nf 3 4 5\nf 4 1 5\n")
    subprocess.run([COMMAND, "preset", "add", "seventy-seven", crown_file, "--presets", PRESETS, "--set",
                    "randomSeed=77", "--set", "branches=40", "--set", "renderType=Polygonal", "--set",
                    "treeCenter=35%"], check=True, capture_output=True)
    os.remove(crown_file)
    presets.forget()
    shelf = presets.catalogue()
    check([name for name, _ in shelf] == ["seventy-seven"], "presets: %s" % shelf)
    check(os.path.isfile(shelf[0][1]) and shelf[0][1].endswith(".png"), "the preset's picture: %s" % shelf[0][1])
    check(bpy.ops.grovecraft.load_preset(name="seventy-seven") == {"FINISHED"}, "loading the preset")
    check(params.randomSeed == 77 and abs(params.treeCenter - 35) < 1e-4, "the preset's values on the panel")
    from_preset = positions(grow())
    check(bpy.ops.grovecraft.load_preset(name="") == {"FINISHED"}, "back to the defaults")
    check(params.randomSeed == 30 and params.renderType == choice("renderType", "Skeleton"), "defaults again")

    # "Add Preset" stores the panel's values with the selected crown's picture.
    params.branches = 45
    params.renderType = choice("renderType", "Polygonal")
    check(bpy.ops.grovecraft.add_preset(name="from blender") == {"FINISHED"}, "adding a preset")
    check([name for name, _ in presets.catalogue()] == ["from blender", "seventy-seven"], "the new preset is listed")
    shown = subprocess.run([COMMAND, "preset", "show", "from blender", "--presets", PRESETS], check=True,
                           capture_output=True, text=True).stdout
    stored = dict(line.split(None, 1) for line in shown.splitlines() if line.startswith("  "))
    check(stored["branches"].strip() == "45" and stored["renderType"].strip() == "Polygonal",
          "the stored preset's values: %s" % stored)
    return from_preset


def main():
    install()
    crown = make_crown()
    before = crown_state(crown)
    params = bpy.context.scene.grovecraft_parameters
    params.renderType = choice("renderType", "Polygonal")
    params.branches = 40

    first = grow()
    check_tree(first, crown)
    check(crown_state(crown) == before, "the crown is untouched")
    reference = positions(first)
    materials = len(bpy.data.materials)

    again = grow()
    check(positions(again) == reference, "the same seed grows the same tree")
    check(len(bpy.data.materials) == materials, "the previous tree's materials are removed with it")

    params.randomSeed = 31
    check(positions(grow()) != reference, "another seed grows another tree")

    realtime_regrow(params, [32, 30])
    check(positions(trees()[0]) == reference, "RealTime: the newest edit wins")
    check(crown_state(crown) == before, "the crown is untouched after regrowing")

    test_command_missing(params)
    test_two_crowns_and_a_faceless_one(crown)
    from_preset = test_preset(params)
    check(from_preset != reference, "the preset's tree is its own")
    print("blender add-on test: all checks passed")


try:
    main()
finally:
    shutil.rmtree(PRESETS, ignore_errors=True)
