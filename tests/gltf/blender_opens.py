# Opens a tree in leaf, binary glTF or OBJ with its .mtl and pictures, in
# Blender (background mode) and checks that the leaf and bark materials
# arrive with their pictures, the leaf cut out by its alpha:
#   blender -b --python-exit-code 1 --python blender_opens.py -- FILE.glb|FILE.obj
import os
import sys

import numpy

# Blender 3.4's glTF importer still names numpy.bool, which newer numpy dropped.
if not hasattr(numpy, "bool"):
    numpy.bool = bool

import bpy

path = sys.argv[sys.argv.index("--") + 1]
stem, extension = os.path.splitext(os.path.basename(path))
bpy.ops.wm.read_factory_settings(use_empty=True)
if extension == ".obj":
    bpy.ops.wm.obj_import(filepath=path)
    leaf_picture, bark_picture = stem + "_leaf.png", stem + "_bark.png"
else:
    bpy.ops.import_scene.gltf(filepath=path)
    leaf_picture, bark_picture = "leaf", "bark"


def pictures(material):
    return [n.image.name for n in material.node_tree.nodes if n.type == "TEX_IMAGE" and n.image]


def cut_out(material):
    """The glTF importer clips by alpha; the OBJ one takes map_d's alpha into the shader's."""
    if extension != ".obj":
        return material.blend_method == "CLIP"
    return any(l.to_socket.name == "Alpha" and l.from_socket.name == "Alpha" for l in material.node_tree.links)


materials = {m.name: m for m in bpy.data.materials}
leaf = materials.get("GC_leaf")
trunk = materials.get("GC_trunk")
problems = []
if leaf is None or set(pictures(leaf)) != {leaf_picture} or not cut_out(leaf):
    problems.append("no leaf material cut out by its picture")
if trunk is None or pictures(trunk) != [bark_picture]:
    problems.append("no bark material with its picture")
if problems:
    raise SystemExit(f"{path}: " + "; ".join(problems))
print(f"{path}: Blender opens it with the leaf and bark materials and their pictures")
