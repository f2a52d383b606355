#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "modeler/atomic_file.h"

namespace gc::modeler {

// OutputBuffer: where a writer puts its bytes. Into a file, it hands them on
// a block at a time, so that a large tree is never whole in memory; without
// one, it collects everything for take().
class OutputBuffer {
 public:
  OutputBuffer() = default;
  // progress, when given, hears how many bytes are in the file after each
  // block.
  explicit OutputBuffer(AtomicFile& file, std::function<void(std::size_t)> progress = {})
      : file_(&file), progress_(std::move(progress)) {
    bytes_.reserve(kBlock);
  }
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void put(std::string_view bytes) {
    // A piece of a block or more goes to the file as it is, not through
    // the buffer.
    if (file_ && bytes.size() >= kBlock) return putThrough(bytes);
    bytes_ += bytes;
    if (file_ && bytes_.size() >= kBlock) flush();
  }
  void put(char c) {
    bytes_ += c;
    if (file_ && bytes_.size() >= kBlock) flush();
  }
  // How many bytes were put so far.
  std::size_t position() const { return flushed_ + bytes_.size(); }
  // Overwrites bytes put earlier, from offset on (a length known only later).
  void patch(std::size_t offset, std::string_view bytes);
  // Hands what is buffered to the file.
  void flush();
  // Everything put, when there is no file.
  std::string take() { return std::move(bytes_); }

 private:
  void putThrough(std::string_view bytes);

  static constexpr std::size_t kBlock = std::size_t{1} << 20;

  AtomicFile* file_ = nullptr;
  std::function<void(std::size_t)> progress_;
  std::string bytes_;
  std::size_t flushed_ = 0;  // handed to the file
};

}  // namespace gc::modeler
