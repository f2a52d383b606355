/*
 * Moves bytes from the buffer to the file, with flushed_ marking where the file's part ends and
 * bytes_ begins.
 */
#include "modeler/output_buffer.h"

#include <algorithm>

namespace gc::modeler {

void OutputBuffer::patch(std::size_t offset, std::string_view bytes) {
  // With 100 bytes flushed, patching 8 at offset 96 puts 4 in the file and 4 in the buffer.
  if (offset < flushed_) {
    const std::size_t inFile = std::min(bytes.size(), flushed_ - offset);
    file_->writeAt(offset, bytes.substr(0, inFile));
    bytes.remove_prefix(inFile);
    offset += inFile;
  }
  if (bytes.empty()) return;
  bytes_.replace(offset - flushed_, bytes.size(), bytes);
}

void OutputBuffer::flush() {
  if (!file_ || bytes_.empty()) return;
  file_->write(bytes_);
  flushed_ += bytes_.size();
  bytes_.clear();
  if (progress_) progress_(flushed_);
}

void OutputBuffer::putThrough(std::string_view bytes) {
  // Earlier bytes must reach the file first.
  flush();
  file_->write(bytes);
  flushed_ += bytes.size();
  if (progress_) progress_(flushed_);
}

}  // namespace gc::modeler
