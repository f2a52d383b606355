"""Finding and running the installed grovecraft command."""

import os
import shutil
import subprocess

ADDON = __package__


class CommandMissing(RuntimeError):
    pass


class CommandFailed(RuntimeError):
    pass


def preferences():
    import bpy
    addon = bpy.context.preferences.addons.get(ADDON)
    return addon.preferences if addon else None


def command_path():
    """The command named in the preferences, else grovecraft on the PATH.

    Raises CommandMissing with what to do when there is none.
    """
    prefs = preferences()
    configured = bpy_path(prefs.command) if prefs and prefs.command else ""
    if configured:
        if os.path.isfile(configured) and os.access(configured, os.X_OK):
            return configured
        raise CommandMissing(
            "The grovecraft command set in the add-on's preferences does not exist or cannot run: "
            + configured + " (Edit > Preferences > Add-ons > Grovecraft)")
    found = shutil.which("grovecraft")
    if found:
        return found
    raise CommandMissing(
        "The grovecraft command was not found on the PATH: install it, or set its path in "
        "Edit > Preferences > Add-ons > Grovecraft")


def bpy_path(path):
    import bpy
    return os.path.abspath(bpy.path.abspath(path))


def presets_arguments():
    prefs = preferences()
    folder = prefs.presets_folder if prefs else ""
    return ["--presets", bpy_path(folder)] if folder else []


def run(arguments, timeout=600):
    """Runs the command to its end; returns its output. Raises CommandFailed
    with the command's own error text."""
    process = subprocess.run([command_path()] + arguments, capture_output=True, text=True, timeout=timeout)
    if process.returncode != 0:
        raise CommandFailed(error_text(process.stderr, process.returncode))
    return process.stdout


def start(arguments):
    """Starts the command in the background; the caller polls the process."""
    return subprocess.Popen([command_path()] + arguments, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True)


def error_text(stderr, status):
    lines = [line for line in (stderr or "").splitlines() if line.strip()]
    return lines[-1] if lines else "grovecraft ended with status %d" % status
