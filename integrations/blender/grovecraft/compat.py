"""The Blender calls that have changed between versions, each in one place.

The rest of the add-on uses only these functions and Blender's stable types
(Operator, Panel, PropertyGroup, AddonPreferences, meshes and attributes), so
that a Blender update that breaks something breaks this file alone.
"""

import importlib.util

import addon_utils
import bpy


def ensure_gltf_importer():
    """Enables Blender's bundled glTF add-on when it is off."""
    if importlib.util.find_spec("numpy") is None:
        raise RuntimeError("Blender's glTF importer needs NumPy, which this Blender's Python lacks "
                           "(on Debian: apt-get install python3-numpy)")
    if not hasattr(bpy.ops.import_scene, "gltf"):
        addon_utils.enable("io_scene_gltf2", default_set=True)
    if not hasattr(bpy.ops.import_scene, "gltf"):
        raise RuntimeError("Blender's glTF importer (io_scene_gltf2) is not available")


def import_gltf(path):
    """Imports a .glb into the active collection; returns the objects it made.

    Vertices that the file splits only at texture seams are merged again, so
    that the mesh has one vertex per point of the tree. Faces are shaded
    smooth: the importer's default, guessing flat faces from the normals,
    fails in Blender 3.4 with NumPy 1.24 and later (it uses numpy.bool).
    """
    ensure_gltf_importer()
    before = set(bpy.data.objects)
    wanted = {"filepath": path, "merge_vertices": True, "import_shading": "SMOOTH"}
    # Options that a later importer dropped are left out (4.1 has no import_shading).
    known = bpy.ops.import_scene.gltf.get_rna_type().properties.keys()
    options = {name: value for name, value in wanted.items() if name in known}
    with _override():
        result = bpy.ops.import_scene.gltf(**options)
    if "FINISHED" not in result:
        raise RuntimeError("Blender's glTF importer could not read " + path)
    return [obj for obj in bpy.data.objects if obj not in before]


def _override():
    """A context for operators called from timers, where no area is current."""
    window = bpy.context.window or (bpy.context.window_manager.windows[0]
                                    if bpy.context.window_manager.windows else None)
    if hasattr(bpy.context, "temp_override"):  # 3.2 and later
        return bpy.context.temp_override(window=window) if window else _NoOverride()
    return _NoOverride()


class _NoOverride:
    def __enter__(self):
        return self

    def __exit__(self, *exc):
        return False


def evaluated_mesh(obj, depsgraph):
    """The object's mesh as shown (modifiers applied) and a function that frees it."""
    evaluated = obj.evaluated_get(depsgraph)
    mesh = evaluated.to_mesh()
    return mesh, evaluated.to_mesh_clear


def add_point_attribute(mesh, name, dimension):
    """A float attribute on the mesh's points of 1, 2 or 3 components."""
    kind = {1: "FLOAT", 2: "FLOAT2", 3: "FLOAT_VECTOR"}.get(dimension)
    if kind is None:
        return None
    if name in mesh.attributes:
        mesh.attributes.remove(mesh.attributes[name])
    return mesh.attributes.new(name=name, type=kind, domain="POINT")


def preview_collection():
    import bpy.utils.previews
    return bpy.utils.previews.new()


def remove_preview_collection(collection):
    import bpy.utils.previews
    bpy.utils.previews.remove(collection)


def register_timer(function, first_interval):
    if not bpy.app.timers.is_registered(function):
        bpy.app.timers.register(function, first_interval=first_interval, persistent=True)


def unregister_timer(function):
    if bpy.app.timers.is_registered(function):
        bpy.app.timers.unregister(function)
