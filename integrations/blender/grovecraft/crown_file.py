"""A crown object written as the background layer the command reads."""

from . import axes, compat


def write_crown(obj, depsgraph, path):
    """Writes the object's mesh as shown, as a Wavefront OBJ of points and
    faces in the tool's axes, and returns (faces written, foot).

    The tool grows its trunks along the vertical axis through the origin, so
    the crown is written in world coordinates moved horizontally to put the
    middle of its bounds over the origin; foot is that middle at the ground,
    (x, y, 0) in Blender's world, where the tree is then placed. The object
    is not changed.
    """
    mesh, release = compat.evaluated_mesh(obj, depsgraph)
    try:
        world = obj.matrix_world
        points = [world @ vertex.co for vertex in mesh.vertices]
        if not points or not mesh.polygons:
            return 0, (0.0, 0.0, 0.0)
        foot = ((min(p.x for p in points) + max(p.x for p in points)) / 2,
                (min(p.y for p in points) + max(p.y for p in points)) / 2, 0.0)
        with open(path, "w", encoding="utf-8") as out:
            out.write("# crown %s\n" % obj.name)
            for p in points:
                out.write("v %.9g %.9g %.9g\n" % axes.to_tool(p.x - foot[0], p.y - foot[1], p.z))
            for polygon in mesh.polygons:
                out.write("f " + " ".join(str(i + 1) for i in polygon.vertices) + "\n")
        return len(mesh.polygons), foot
    finally:
        release()
