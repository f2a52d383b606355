# Opens a binary glTF tree in Blender (background mode) and checks that the
# leaf and bark materials arrive with their pictures:
#   blender -b --python-exit-code 1 --python blender_opens.py -- FILE.glb
import sys

import numpy

# Blender 3.4's glTF importer still names numpy.bool, which newer numpy dropped.
if not hasattr(numpy, "bool"):
    numpy.bool = bool

import bpy

path = sys.argv[sys.argv.index("--") + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.import_scene.gltf(filepath=path)


def pictures(material):
    return [n.image.name for n in material.node_tree.nodes if n.type == "TEX_IMAGE" and n.image]


materials = {m.name: m for m in bpy.data.materials}
leaf = materials.get("GC_leaf")
trunk = materials.get("GC_trunk")
problems = []
if leaf is None or pictures(leaf) != ["leaf"] or leaf.blend_method != "CLIP":
    problems.append("no leaf material cut out by its picture")
if trunk is None or pictures(trunk) != ["bark"]:
    problems.append("no bark material with its picture")
if problems:
    raise SystemExit(f"{path}: " + "; ".join(problems))
print(f"{path}: Blender opens it with the leaf and bark materials and their pictures")
