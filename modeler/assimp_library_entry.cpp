// The entry of the assimp importer's own shared library, which the import
// child loads (assimp_library.h): the command starts without assimp.

#include <string>

#include "modeler/assimp_import.h"
#include "modeler/modeler_error.h"

// Reads the crown at path into layer; on a refusal, returns false with the
// message in error. Nothing is thrown across the library's edge.
extern "C" bool gcImportWithAssimp(const char* path, gc::modeler::BackgroundLayer* layer, std::string* error) {
  try {
    *layer = gc::modeler::importWithAssimp(path);
    return true;
  } catch (const std::exception& e) {
    *error = e.what();
    return false;
  }
}
