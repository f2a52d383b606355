"""The tool's vertex maps on an imported tree: weight maps as vertex groups,
the other maps as named point attributes (three-component maps turned to
Blender's axes), and the UV maps under the tool's names.

The maps come from the very .glb that Blender's glTF importer reads: the
command writes each map as a custom vertex attribute (`_GC_RANGE`, ...),
which the importer passes over. This module reads them from the file's JSON
and binary chunks and matches them to the imported mesh's vertices by
position: the importer keeps each point's single-precision coordinates
(turned exactly to Z up) and merges only vertices at the same position, so
every vertex finds its point. This is the one place that knows how the
maps travel.
"""

import array
import json
import struct

from . import axes

# The .glb's custom attributes: the map each one carries and how Blender holds it.
MAPS = {
    "_GC_RANGE": ("GC_range", "weight"),
    "_GC_THICK": ("GC_thick", "weight"),
    "_GC_VECTORS": ("GC_vectors", "vector"),
    "_GC_DENSITY": ("GC_density", "values"),
}
# The tool's texture maps by glTF texture coordinate set (TEXCOORD_0, _1).
UV_MAPS = ("GC_branch", "GC_bark_uv")

_JSON_CHUNK = 0x4E4F534A
_BINARY_CHUNK = 0x004E4942
_FLOAT = 5126
_COMPONENTS = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}


class GlbError(ValueError):
    pass


def read_glb(path):
    """The .glb's JSON document and its binary chunk."""
    with open(path, "rb") as glb:
        data = glb.read()
    if len(data) < 12:
        raise GlbError("%s: not a binary glTF file" % path)
    magic, version, length = struct.unpack_from("<4sII", data, 0)
    if magic != b"glTF" or version != 2 or length > len(data):
        raise GlbError("%s: not a binary glTF 2.0 file" % path)
    document, binary, offset = None, b"", 12
    while offset + 8 <= length:
        size, kind = struct.unpack_from("<II", data, offset)
        body = data[offset + 8:offset + 8 + size]
        if kind == _JSON_CHUNK:
            document = json.loads(body.decode("utf-8"))
        elif kind == _BINARY_CHUNK:
            binary = body
        offset += 8 + size
    if document is None:
        raise GlbError("%s: the file has no JSON chunk" % path)
    return document, binary


def _floats(document, binary, index):
    """An accessor's float values as (count, components, flat list)."""
    accessor = document["accessors"][index]
    components = _COMPONENTS[accessor["type"]]
    if accessor["componentType"] != _FLOAT or "bufferView" not in accessor or "sparse" in accessor:
        raise GlbError("accessor %d is not plain float data" % index)
    view = document["bufferViews"][accessor["bufferView"]]
    start = view.get("byteOffset", 0) + accessor.get("byteOffset", 0)
    stride = view.get("byteStride", 4 * components)
    count = accessor["count"]
    if stride == 4 * components:
        values = array.array("f", binary[start:start + 4 * components * count])
    else:
        values = array.array("f")
        for row in range(count):
            values.frombytes(binary[start + row * stride:start + row * stride + 4 * components])
    if len(values) != count * components:
        raise GlbError("accessor %d runs past the binary chunk" % index)
    return count, components, values.tolist()


def maps_by_position(path):
    """For each map of the .glb, its values by vertex position in Blender's
    axes: {map name: (kind, components, {position: values})}."""
    document, binary = read_glb(path)
    maps = {}
    for mesh in document.get("meshes", []):
        for primitive in mesh.get("primitives", []):
            attributes = primitive.get("attributes", {})
            if "POSITION" not in attributes:
                continue
            count, _, flat = _floats(document, binary, attributes["POSITION"])
            keys = _position_keys(c for i in range(count) for c in axes.to_blender(*flat[3 * i:3 * i + 3]))
            for attribute, (name, kind) in MAPS.items():
                if attribute not in attributes:
                    continue
                _, components, values = _floats(document, binary, attributes[attribute])
                rows = [tuple(values[components * i:components * i + components]) for i in range(count)]
                if kind == "vector":
                    rows = [axes.to_blender(*row) for row in rows]
                by_position = maps.setdefault(name, (kind, components, {}))[2]
                for key, row in zip(keys, rows):
                    by_position.setdefault(key, row)
    return maps


def _position_keys(coordinates):
    """Coordinates x, y, z, x, ... as single-precision (x, y, z) keys."""
    rounded = array.array("f", coordinates).tolist()
    return list(zip(rounded[0::3], rounded[1::3], rounded[2::3]))


def vertex_keys(mesh):
    coordinates = array.array("f", bytes(4 * 3 * len(mesh.vertices)))
    mesh.vertices.foreach_get("co", coordinates)
    return _position_keys(coordinates)


def apply_maps(obj, glb_path, add_point_attribute):
    """Adds the .glb's maps to the imported object; returns their names.
    Raises GlbError when a vertex has no point of the file."""
    mesh = obj.data
    keys = vertex_keys(mesh)
    names = []
    for name, (kind, components, by_position) in maps_by_position(glb_path).items():
        rows = [by_position.get(key) for key in keys]
        if any(row is None for row in rows):
            raise GlbError("%s: %d vertices of the imported tree have no %s value"
                           % (glb_path, rows.count(None), name))
        if kind == "weight":
            group = obj.vertex_groups.get(name) or obj.vertex_groups.new(name=name)
            by_weight = {}
            for vertex, row in enumerate(rows):
                by_weight.setdefault(row[0], []).append(vertex)
            for weight, members in by_weight.items():
                group.add(members, weight, "REPLACE")
        else:
            attribute = add_point_attribute(mesh, name, components)
            if attribute is None:
                continue
            flat = [c for row in rows for c in row]
            attribute.data.foreach_set("value" if components == 1 else "vector", flat)
        names.append(name)
    return names


def name_uv_maps(obj):
    """Gives the importer's UV maps ("UVMap", "UVMap.001") the tool's names,
    and points the materials' UV Map nodes at the new names."""
    mesh = obj.data
    renamed = {}
    for uv_map, name in zip(list(mesh.uv_layers), UV_MAPS):
        renamed[uv_map.name] = name
        uv_map.name = name
    for material in mesh.materials:
        if material is None or not material.use_nodes:
            continue
        for node in material.node_tree.nodes:
            if node.type == "UVMAP" and node.uv_map in renamed:
                node.uv_map = renamed[node.uv_map]
