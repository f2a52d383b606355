"""Blender is Z-up, the tool Y-up: (x, y, z) in Blender is (x, z, -y) for
the tool, and the tool's (x, y, z) is (x, -z, y) in Blender."""


def to_tool(x, y, z):
    return x, z, -y


def to_blender(x, y, z):
    return x, -z, y
