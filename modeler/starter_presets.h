#pragma once

#include <filesystem>

namespace gc::modeler {

// The starter presets shipped with Grovecraft (one per sample crown, made by
// scripts/starter-presets): share/grovecraft/presets beside the folder that
// holds the running program (bin/ when installed; the build tree links it to
// the sources' presets/). Empty when the program's own path cannot be read.
std::filesystem::path starterPresetsFolder();

// A user's first use of a presets folder: when folder does not exist yet,
// it is made with a copy of every file of starters (the presets' records,
// pictures and leaf files, as they are: the picture names hold the hash of
// their record's text, which the copy keeps). The copy is made beside it and
// renamed into place, so the folder appears whole or not at all, and a
// folder that exists, empty or not, is never filled again: presets the user
// removed stay removed. Nothing is done when starters is no folder. Returns
// the number of files copied. Throws ModelerError naming the folder when it
// cannot be made.
int copyStarterPresets(const std::filesystem::path& starters, const std::filesystem::path& folder);

}  // namespace gc::modeler
