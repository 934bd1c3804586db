#pragma once
// BlockList: an immutable list held as a sequence of shared blocks, read as
// one flat list. Lists made one from another, as the merges of successive
// fix-point steps are, share the blocks they have in common instead of
// copying every element (and touching every element's reference count).

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace dirizada::util {

template <class T>
class BlockList {
 public:
  using Block = std::vector<T>;
  using Blocks = std::vector<std::shared_ptr<const Block>>;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    reference operator*() const { return *at_; }
    pointer operator->() const { return at_; }
    const_iterator& operator++() {
      if (++at_ == end_) enter(block_ + 1);
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    friend class BlockList;
    const_iterator(const Blocks* blocks, std::size_t block) : blocks_(blocks) { enter(block); }
    // Moves to the first element of the first block from `block` on that
    // has one; past the end, every iterator is null.
    void enter(std::size_t block) {
      for (block_ = block; block_ < blocks_->size(); ++block_) {
        const Block& elements = *(*blocks_)[block_];
        if (!elements.empty()) {
          at_ = elements.data();
          end_ = at_ + elements.size();
          return;
        }
      }
      at_ = end_ = nullptr;
    }

    const Blocks* blocks_ = nullptr;
    std::size_t block_ = 0;
    const T* at_ = nullptr;
    const T* end_ = nullptr;
  };
  using iterator = const_iterator;

  BlockList() = default;
  /// The blocks in order; none is null.
  explicit BlockList(Blocks blocks) : blocks_(std::move(blocks)) {
    for (const auto& block : blocks_) size_ += block->size();
  }
  /// One block of these elements.
  explicit BlockList(Block elements) {
    if (elements.empty()) return;
    size_ = elements.size();
    blocks_.push_back(std::make_shared<const Block>(std::move(elements)));
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const_iterator begin() const { return const_iterator(&blocks_, 0); }
  const_iterator end() const { return const_iterator(&blocks_, blocks_.size()); }
  /// The blocks in order, for readers that keep something per block.
  const Blocks& blocks() const { return blocks_; }

  /// Element by element; how the elements are split into blocks is not compared.
  bool operator==(const BlockList& other) const {
    if (size_ != other.size_) return false;
    auto theirs = other.begin();
    for (const T& element : *this) {
      if (!(element == *theirs++)) return false;
    }
    return true;
  }

 private:
  Blocks blocks_;
  std::size_t size_ = 0;
};

}  // namespace dirizada::util
