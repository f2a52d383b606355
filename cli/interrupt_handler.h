#pragma once

namespace gc::cli {

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files of unfinished
// writes (modeler/temporary_files.h) before the process ends of the signal as
// it would have without the handler, so that an interrupted command leaves
// neither a partial output nor a stray temporary. A file already renamed into
// place stays whole. Signals the process ignores stay ignored.
void removeTemporariesOnInterrupt();

}  // namespace gc::cli
