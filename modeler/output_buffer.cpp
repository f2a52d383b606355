#include "modeler/output_buffer.h"

namespace gc::modeler {

void OutputBuffer::flush() {
  if (!file_ || bytes_.empty()) return;
  file_->write(bytes_);
  bytes_.clear();
}

}  // namespace gc::modeler
