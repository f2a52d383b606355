"""The tree objects grown from crowns: importing one, finding and removing
the tree a crown had before."""

import bpy

from . import compat, tool_maps


def trees_of(crown):
    return [obj for obj in bpy.data.objects if obj.grovecraft.crown == crown and obj.grovecraft.is_tree]


def is_tree(obj):
    return obj.grovecraft.is_tree


def remove_trees_of(crown):
    """Removes the crown's earlier trees."""
    for tree in trees_of(crown):
        _remove(tree)


def _remove(tree):
    """Removes a tree object with its mesh and the materials and pictures
    nothing else uses."""
    mesh = tree.data
    materials = [m for m in mesh.materials if m] if mesh else []
    images = {node.image for m in materials if m.use_nodes for node in m.node_tree.nodes
              if node.type == "TEX_IMAGE" and node.image}
    bpy.data.objects.remove(tree, do_unlink=True)
    if mesh and mesh.users == 0:
        bpy.data.meshes.remove(mesh)
    for material in materials:
        if material.users == 0:
            bpy.data.materials.remove(material)
    for image in images:
        if image.users == 0:
            bpy.data.images.remove(image)


def _reclaim_names(materials, existing):
    """Gives the materials the file's names ("GC_trunk", not "GC_trunk.001")
    where the previous tree's materials held them and are gone now."""
    for material in materials:
        if material is None:
            continue
        base, dot, number = material.name.rpartition(".")
        if dot and number.isdigit() and base not in existing:
            material.name = base


def import_tree(crown, foot, glb_path):
    """Imports a grown tree as one object standing at foot (under the
    crown), with the tool's maps read from the same file, and replaces the
    crown's previous tree.
    The selection and active object stay as they were."""
    view_layer = bpy.context.view_layer
    selected = [obj for obj in view_layer.objects if obj.select_get()]
    active = view_layer.objects.active
    made = compat.import_gltf(glb_path)
    meshes = [obj for obj in made if obj.type == "MESH"]
    for obj in made:
        if obj.type != "MESH":
            bpy.data.objects.remove(obj, do_unlink=True)
    if len(meshes) != 1:
        for obj in meshes:
            bpy.data.objects.remove(obj, do_unlink=True)
        raise RuntimeError("the grown tree came in as %d meshes instead of one" % len(meshes))
    tree = meshes[0]
    tool_maps.name_uv_maps(tree)
    try:
        tool_maps.apply_maps(tree, glb_path, compat.add_point_attribute)
    except (tool_maps.GlbError, KeyError, ValueError) as error:
        _remove(tree)
        raise RuntimeError(str(error))
    remove_trees_of(crown)
    _reclaim_names(tree.data.materials, bpy.data.materials)

    tree.name = crown.name + " tree"
    tree.data.name = tree.name
    tree.grovecraft.crown = crown
    tree.grovecraft.is_tree = True
    tree.location = foot
    for collection in list(tree.users_collection):
        collection.objects.unlink(tree)
    home = crown.users_collection[0] if crown.users_collection else bpy.context.scene.collection
    home.objects.link(tree)

    for obj in view_layer.objects:
        obj.select_set(obj in selected)
    view_layer.objects.active = active
    return tree
