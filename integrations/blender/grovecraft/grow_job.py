"""Growing the tree of one crown: the crown written out, the command run
once for the tree (.glb, which carries the tool's maps too), the result
imported.

A job runs its command as a background process; running() tells whether it
has ended, so that Blender's interface keeps running while a tree grows.
"""

import os
import shutil
import subprocess
import tempfile

import bpy

from . import command, crown_file, tree_object


class GrowError(RuntimeError):
    pass


class GrowJob:
    def __init__(self, crown, depsgraph, grow_arguments):
        """Writes the crown now, so that later edits of it do not reach a
        build already under way, and prepares the command lines."""
        self.crown_name = crown.name
        self.processes = []
        self.error_files = []
        self.folder = tempfile.mkdtemp(prefix="grovecraft-")
        self.crown_path = os.path.join(self.folder, "crown.obj")
        faces, self.foot = crown_file.write_crown(crown, depsgraph, self.crown_path)
        if faces == 0:
            self.discard()
            raise GrowError("%s: the crown has no faces" % crown.name)
        self.glb = os.path.join(self.folder, "tree.glb")
        self.command_lines = [["grow", self.crown_path, "-q"] + grow_arguments + ["-o", self.glb]]

    def start(self):
        executable = command.command_path()
        for index, arguments in enumerate(self.command_lines):
            errors = open(os.path.join(self.folder, "errors-%d.txt" % index), "w+", encoding="utf-8")
            self.error_files.append(errors)
            self.processes.append(subprocess.Popen([executable] + arguments, stdout=subprocess.DEVNULL,
                                                   stderr=errors, stdin=subprocess.DEVNULL))
        return self

    def running(self):
        return any(process.poll() is None for process in self.processes)

    def wait(self):
        for process in self.processes:
            process.wait()

    def cancel(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        self.discard()

    def finish(self):
        """Imports the tree once the command has ended; returns it. Raises
        GrowError with the command's message when a build failed."""
        try:
            for process, errors in zip(self.processes, self.error_files):
                if process.returncode != 0:
                    errors.seek(0)
                    raise GrowError("%s: %s" % (self.crown_name, command.error_text(errors.read(),
                                                                                       process.returncode)))
            # Looked up again: an undo or a deletion may have replaced the object since.
            crown = bpy.data.objects.get(self.crown_name)
            if crown is None:
                raise GrowError("%s: the crown is gone" % self.crown_name)
            return tree_object.import_tree(crown, self.foot, self.glb)
        finally:
            self.discard()

    def discard(self):
        for errors in self.error_files:
            errors.close()
        self.error_files = []
        shutil.rmtree(self.folder, ignore_errors=True)
