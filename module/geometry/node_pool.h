#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace gc {

// NodePool: nodes of one kind made in blocks and freed all at once, for the
// many small nodes of paths and trees; a node never moves once made.
//
// T has a std::uint8_t `pooled` field, set for every node the pool makes; a
// PooledLink leaves such nodes to their pool and deletes any others (nodes
// made with new, as in small hand-built trees). The pool destroys its nodes
// when it goes, each once, and with them the nodes made with new that hang on
// them; so it must outlive every link to its nodes, and nodes made with new
// that hold pooled nodes must go before it.
template <class T>
class NodePool {
 public:
  NodePool() = default;
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;
  ~NodePool() { destroyNodes(); }

  // A new default-constructed node.
  T* make() {
    if (blocks_.empty()) {
      addBlock();
    } else if (used_ == blockSize(current_)) {
      if (current_ + 1 == blocks_.size()) addBlock();
      ++current_;
      used_ = 0;
    }
    T* node = ::new (static_cast<void*>(&blocks_[current_][used_])) T();
    ++used_;
    node->pooled = 1;
    return node;
  }

  // Destroys every node made so far and keeps the blocks for the nodes made
  // next, so that growing again reuses memory already touched. Every link
  // to the old nodes must be gone.
  void clear() {
    destroyNodes();
    current_ = 0;
    used_ = 0;
  }

  // Frees the blocks kept past the one nodes are made in, so that a pool
  // reused for fewer nodes holds no more memory than they need.
  void releaseUnused() {
    if (blocks_.size() > current_ + 1) blocks_.resize(current_ + 1);
  }

 private:
  struct alignas(T) Slot {
    std::byte bytes[sizeof(T)];
  };

  // Blocks double from 64 nodes up to 16,384, so that small builds stay small.
  static std::size_t blockSize(std::size_t block) { return std::size_t{64} << (block < 8 ? block : 8); }

  void addBlock() { blocks_.push_back(std::unique_ptr<Slot[]>(new Slot[blockSize(blocks_.size())])); }

  // Nodes are made block after block up to used_ nodes of the current one.
  void destroyNodes() {
    for (std::size_t b = 0; b < blocks_.size() && b <= current_; ++b) {
      const std::size_t used = b == current_ ? used_ : blockSize(b);
      T* nodes = std::launder(reinterpret_cast<T*>(blocks_[b].get()));
      for (std::size_t i = 0; i < used; ++i) nodes[i].~T();
    }
  }

  std::vector<std::unique_ptr<Slot[]>> blocks_;
  std::size_t current_ = 0;  // the block nodes are made in
  std::size_t used_ = 0;     // nodes made in the current block
};

// The deleter of a link between pooled nodes: nodes of a pool stay to it;
// others, such as those of std::make_unique, are deleted. It converts from
// std::default_delete so that such nodes can be linked in directly.
template <class T>
struct PooledRelease {
  constexpr PooledRelease() noexcept = default;
  constexpr PooledRelease(std::default_delete<T>) noexcept {}  // NOLINT: converts on purpose
  void operator()(T* node) const {
    if (!node->pooled) delete node;
  }
};

template <class T>
using PooledLink = std::unique_ptr<T, PooledRelease<T>>;

}  // namespace gc
