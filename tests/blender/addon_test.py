"""The Blender add-on, end to end in Blender's background mode:

    blender -b --factory-startup --python-exit-code 1 --python tests/blender/addon_test.py -- ADDON.zip GROVECRAFT

installs the add-on zip, grows trees from a UV sphere with the command and
checks what comes into the scene. Each check raises on failure.
"""

import array
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import bpy

ZIP, COMMAND = sys.argv[sys.argv.index("--") + 1:][:2]
PRESETS = tempfile.mkdtemp(prefix="grovecraft-presets-")
# The add-on runs the command through this wrapper, which logs each run and
# keeps the last crown and arguments, so that the test can count the runs
# and grow the same tree again itself.
RUNS = tempfile.mkdtemp(prefix="grovecraft-runs-")
WRAPPER = os.path.join(RUNS, "grovecraft")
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
    before = runs("grow")
    result = bpy.ops.grovecraft.grow()
    check(result == {"FINISHED"}, "grow: %s" % result)
    check(runs("grow") == before + 1, "one run of the command per grow, not %d" % (runs("grow") - before))
    grown = trees()
    check(len(grown) == 1, "one tree per crown, found %s" % [t.name for t in grown])
    return grown[0]


def write_wrapper():
    with open(WRAPPER, "w") as out:
        out.write('#!/bin/sh\necho "$1" >> "%s/runs"\n' % RUNS
                  + 'if [ "$1" = grow ]; then cp "$2" "%s/crown.obj"; printf "%%s\\n" "$@" > "%s/arguments"; fi\n'
                  % (RUNS, RUNS) + 'exec "%s" "$@"\n' % COMMAND)
    os.chmod(WRAPPER, 0o755)


def runs(subcommand):
    path = os.path.join(RUNS, "runs")
    if not os.path.exists(path):
        return 0
    with open(path) as log:
        return sum(1 for line in log if line.strip() == subcommand)


def install():
    write_wrapper()
    bpy.ops.preferences.addon_install(filepath=ZIP)
    bpy.ops.preferences.addon_enable(module="grovecraft")
    prefs = bpy.context.preferences.addons["grovecraft"].preferences
    prefs.command = WRAPPER
    prefs.presets_folder = PRESETS
    check(bpy.ops.grovecraft.load_panel() == {"FINISHED"}, "the panel loads from the command")


def make_crown():
    bpy.ops.object.select_all(action="SELECT")
    bpy.ops.object.delete()
    bpy.ops.mesh.primitive_uv_sphere_add(radius=RADIUS, location=CROWN_AT, segments=16, ring_count=8)
    crown = bpy.context.active_object
    canonical_order(crown.data)
    return crown


def canonical_order(mesh):
    """Puts the mesh's points and faces in an order of their positions: the
    order in which Blender makes a sphere's faces differs from session to
    session, and the tree follows the crown's order."""
    points = [tuple(round(c, 5) for c in v.co) for v in mesh.vertices]
    order = sorted(range(len(points)), key=points.__getitem__)
    new_index = {old: new for new, old in enumerate(order)}
    faces = []
    for polygon in mesh.polygons:
        face = [new_index[i] for i in polygon.vertices]
        start = face.index(min(face))
        faces.append(tuple(face[start:] + face[:start]))
    mesh.clear_geometry()
    mesh.from_pydata([points[i] for i in order], [], sorted(faces))
    mesh.update()


def check_tree(tree, crown):
    mesh = tree.data
    check(len(mesh.vertices) > 100 and len(mesh.polygons) > 100,
          "points and faces: %d, %d" % (len(mesh.vertices), len(mesh.polygons)))
    check([uv.name for uv in mesh.uv_layers][:1] == ["GC_branch"], "UV map: %s" % [uv.name for uv in mesh.uv_layers])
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


def last_layer_dump():
    """The layer dump of the tree the add-on grew last: the same crown and
    arguments, written as JSON by the command itself."""
    with open(os.path.join(RUNS, "arguments")) as saved:
        arguments = saved.read().splitlines()
    dump = os.path.join(RUNS, "tree.json")
    arguments[1] = os.path.join(RUNS, "crown.obj")
    arguments[arguments.index("-o") + 1] = dump
    subprocess.run([COMMAND] + arguments, check=True, capture_output=True)
    with open(dump) as layer:
        return json.load(layer)


def check_maps_match_layer_dump(tree):
    """Every vertex weighs in GC_range and GC_thick what the tool gave its
    point (points without a value, the leaves', weigh 0; Blender keeps
    weights within 0 … 1, so the roots' -1 is 0), and every point of the
    tree is a vertex."""
    mesh = tree.data
    layer = last_layer_dump()
    single = lambda xyz: tuple(array.array("f", xyz).tolist())
    vertex_at = {single(v.co): v for v in mesh.vertices}
    vertices = [vertex_at.get(single((x, -z, y))) for x, y, z in layer["points"]]
    check(all(v is not None for v in vertices), "%d points of the tree are no vertex" % vertices.count(None))
    for vmap in layer["vmaps"]:
        if vmap["type"] != "WGHT":
            continue
        group = tree.vertex_groups[vmap["name"]]
        weights = {v.index: g.weight for v in mesh.vertices for g in v.groups if g.group == group.index}
        check(len(weights) == len(mesh.vertices), "%s weighs %d of %d vertices"
              % (vmap["name"], len(weights), len(mesh.vertices)))
        expected = [0.0] * len(layer["points"])
        for point, values in vmap["points"]:
            expected[point] = min(max(values[0], 0.0), 1.0)
        wrong = [p for p, v in enumerate(vertices) if abs(weights[v.index] - expected[p]) > 1e-6]
        check(not wrong, "%s: %d vertices weigh other than their point, e.g. point %d: %g, not %g"
              % (vmap["name"], len(wrong), wrong[0] if wrong else -1,
                 weights[vertices[wrong[0]].index] if wrong else 0, expected[wrong[0]] if wrong else 0))


def material_images(material):
    return [node.image for node in material.node_tree.nodes if node.type == "TEX_IMAGE" and node.image]


def test_leaves(params, reference):
    """Leaves on: leaf and bark materials with their pictures packed, leaf
    faces, the bark UV map wired to the bark; same seed, same tree; a leaf
    field and a picture of one's own reach the command; off again: the
    plain tree."""
    leaves = bpy.context.scene.grovecraft_leaves
    leaves.kind = "broadleaf"
    check(abs(leaves.size - 0.16) < 1e-6, "broadleaf's own leaf size: %g" % leaves.size)
    tree = grow()
    mesh = tree.data
    by_name = {m.name.split(".")[0]: m for m in mesh.materials if m}
    check("GC_leaf" in by_name and "GC_trunk" in by_name, "leaf and bark materials: %s" % sorted(by_name))
    for name in ("GC_leaf", "GC_trunk"):
        images = material_images(by_name[name])
        check(images and all(i.packed_file and i.size[0] == 256 for i in images), "%s's picture: %s"
              % (name, [(i.name, tuple(i.size), bool(i.packed_file)) for i in images]))
    leaf_index = list(mesh.materials).index(by_name["GC_leaf"])
    leaf_faces = [p for p in mesh.polygons if p.material_index == leaf_index]
    check(len(leaf_faces) > 100, "leaf polygons: %d" % len(leaf_faces))
    check([uv.name for uv in mesh.uv_layers] == ["GC_branch", "GC_bark_uv"], "UV maps: %s" % mesh.uv_layers.keys())
    bark_uv = [n.uv_map for n in by_name["GC_trunk"].node_tree.nodes if n.type == "UVMAP"]
    check(bark_uv == ["GC_bark_uv"], "the bark reads its UV map: %s" % bark_uv)
    check_maps_match_layer_dump(tree)
    in_leaf = positions(tree)
    check(len(in_leaf) > len(reference), "leaves add vertices")
    check(positions(grow()) == in_leaf, "the same seed grows the same leaves")

    leaves.size = 0.3
    picture = bpy.data.images.new("own leaf", 8, 4, alpha=True)
    picture.filepath_raw = os.path.join(RUNS, "own-leaf.png")
    picture.file_format = "PNG"
    picture.save()
    bpy.data.images.remove(picture)
    leaves.texture = os.path.join(RUNS, "own-leaf.png")
    bigger = grow()
    with open(os.path.join(RUNS, "arguments")) as saved:
        arguments = saved.read().splitlines()
    check("leaves.size=0.3" in arguments and "--leaf-texture" in arguments, "leaf arguments: %s" % arguments)
    check(positions(bigger) != in_leaf, "a leaf field changes the leaves")
    own = material_images({m.name.split(".")[0]: m for m in bigger.data.materials if m}["GC_leaf"])
    check([tuple(i.size) for i in own] == [(8, 4)], "the leaf picture of one's own: %s" % [tuple(i.size) for i in own])
    unused = [i.name for i in bpy.data.images if i.users == 0 and i.source == "FILE"]
    check(not unused, "the previous trees' pictures are removed with them: %s" % unused)

    leaves.kind = "none"
    check(positions(grow()) == reference, "no leaves: the tool's tree again")
    leaves.texture = ""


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
        prefs.command = WRAPPER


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
    leaves = bpy.context.scene.grovecraft_leaves
    leaves.kind = "needle"
    leaves.whorl = 5
    check(bpy.ops.grovecraft.add_preset(name="from blender") == {"FINISHED"}, "adding a preset")
    leaves.kind = "none"
    stored_leaves = [name for name in os.listdir(PRESETS) if name.startswith("from blender") and "leaves" in name]
    check(len(stored_leaves) == 1, "the preset keeps its leaves: %s" % os.listdir(PRESETS))
    with open(os.path.join(PRESETS, stored_leaves[0])) as stored_file:
        kept = json.load(stored_file)
    check(kept["leaves.whorl"] == 5 and kept["leaves.phyllotaxis"] == "spiral", "the preset's leaves: %s" % kept)
    check([name for name, _ in presets.catalogue()] == ["from blender", "seventy-seven"], "the new preset is listed")
    # Loaded, a preset brings its leaves into the section, and one without
    # leaves turns them off.
    check(bpy.ops.grovecraft.load_preset(name="from blender") == {"FINISHED"}, "loading the preset with leaves")
    check(leaves.kind == "needle" and leaves.whorl == 5 and leaves.phyllotaxis == "spiral",
          "the preset's leaves in the section: %s %d %s" % (leaves.kind, leaves.whorl, leaves.phyllotaxis))
    leafy = grow()
    check("GC_leaf" in [m.name.split(".")[0] for m in leafy.data.materials if m], "the preset's tree has its leaves")
    check(bpy.ops.grovecraft.load_preset(name="seventy-seven") == {"FINISHED"}, "loading the preset without leaves")
    check(leaves.kind == "none", "a preset without leaves turns them off: %s" % leaves.kind)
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

    check_maps_match_layer_dump(again)

    params.randomSeed = 31
    check(positions(grow()) != reference, "another seed grows another tree")
    params.randomSeed = 30
    test_leaves(params, reference)
    params.randomSeed = 31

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
    shutil.rmtree(RUNS, ignore_errors=True)
