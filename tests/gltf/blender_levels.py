# Opens a binary glTF tree with levels of detail in Blender (background mode)
# and checks that every level arrives as an object of its own, named for
# engines that group levels by name, each with fewer triangles than the one
# before:
#   blender -b --python-exit-code 1 --python blender_levels.py -- FILE.glb LEVELS
import sys

import numpy

# Blender 3.4's glTF importer still names numpy.bool, which newer numpy dropped.
if not hasattr(numpy, "bool"):
    numpy.bool = bool

import bpy

arguments = sys.argv[sys.argv.index("--") + 1:]
path, levels = arguments[0], int(arguments[1])
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.import_scene.gltf(filepath=path)


def triangles(mesh):
    return sum(len(polygon.vertices) - 2 for polygon in mesh.polygons)


found = sorted((o.name, triangles(o.data)) for o in bpy.data.objects if o.type == "MESH" and o.name.startswith("tree_LOD"))
names = [name for name, _ in found]
expected = [f"tree_LOD{k}" for k in range(levels)]
if names != expected:
    raise SystemExit(f"{path}: levels {names}, not {expected}")
counts = [count for _, count in found]
if any(later >= earlier for earlier, later in zip(counts, counts[1:])):
    raise SystemExit(f"{path}: triangles by level {counts} do not fall")
print(f"{path}: Blender opens {levels} levels, triangles {counts}")
