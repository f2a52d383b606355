// The glTF library's implementation, compiled apart from the glTF writer so
// that it is compiled once (and, in the sanitizer build, without the
// sanitizers: it is not our code). Writing only: no image codecs, set for
// the whole library in modeler/CMakeLists.txt.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
