"""The tool's vertex maps on an imported tree: weight maps as vertex groups,
the other maps as named point attributes (three-component maps turned to Blender's axes).

The maps come from the tree's layer dump (`grow -o tree.json`), which holds
every map by the tool's point index; they are matched to the imported mesh's
vertices by position, as both hold the points' single-precision coordinates.
This is the one place that knows where the maps come from.
"""

import array
import json

from . import axes, compat


def read_layer_dump(path):
    with open(path, encoding="utf-8") as dump:
        return json.load(dump)


def _position_keys(coordinates):
    """Coordinates x, y, z, x, ... as single-precision (x, y, z) keys."""
    rounded = array.array("f", coordinates).tolist()
    return list(zip(rounded[0::3], rounded[1::3], rounded[2::3]))


def vertex_of_point(mesh, layer):
    """For each point of the layer, the mesh's vertex at its position (or -1)."""
    coordinates = array.array("f", bytes(4 * 3 * len(mesh.vertices)))
    mesh.vertices.foreach_get("co", coordinates)
    vertex_at = {}
    for index, key in enumerate(_position_keys(coordinates)):
        vertex_at.setdefault(key, index)
    points = [c for p in layer["points"] for c in axes.to_blender(*p)]
    return [vertex_at.get(key, -1) for key in _position_keys(points)] if points else []


def apply_maps(obj, layer):
    """Adds the layer's per-point maps to the object; returns their names.
    Texture maps are skipped: the UV map comes with the mesh itself."""
    mesh = obj.data
    vertices = vertex_of_point(mesh, layer)
    names = []
    for vmap in layer.get("vmaps", []):
        if vmap["type"] == "TXUV":
            continue
        entries = [(vertices[point], values) for point, values in vmap["points"]
                   if 0 <= point < len(vertices) and vertices[point] >= 0]
        if vmap["type"] == "WGHT":
            group = obj.vertex_groups.get(vmap["name"]) or obj.vertex_groups.new(name=vmap["name"])
            by_weight = {}
            for vertex, values in entries:
                by_weight.setdefault(float(values[0]), []).append(vertex)
            for weight, members in by_weight.items():
                group.add(members, weight, "REPLACE")
        else:
            attribute = compat.add_point_attribute(mesh, vmap["name"], vmap["dimension"])
            if attribute is None:
                continue
            for vertex, values in entries:
                if vmap["dimension"] == 1:
                    attribute.data[vertex].value = values[0]
                elif vmap["dimension"] == 3:
                    attribute.data[vertex].vector = axes.to_blender(*values)
                else:
                    attribute.data[vertex].vector = values
        names.append(vmap["name"])
    return names


def uv_map_name(layer):
    """The name of the tool's texture map, if it has one."""
    for vmap in layer.get("vmaps", []):
        if vmap["type"] == "TXUV":
            return vmap["name"]
    return None
