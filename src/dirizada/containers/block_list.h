#pragma once
// BlockList: an immutable list held as a sequence of shared blocks, read as
// one flat list. Lists made one from another, as the merges and gathered
// dependencies of successive fix-point steps are, share the blocks they have
// in common instead of copying every element (and touching every element's
// reference count).

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dirizada::containers {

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
    const_iterator(const Blocks* blocks, std::size_t block, std::size_t offset = 0) : blocks_(blocks) {
      enter(block);
      at_ += offset;
    }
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

  class Builder;

  BlockList() = default;
  /// The blocks in order; none is null.
  explicit BlockList(Blocks blocks) : blocks_(std::move(blocks)) {
    starts_.reserve(blocks_.size());
    for (const auto& block : blocks_) {
      starts_.push_back(size_);
      size_ += block->size();
    }
  }
  /// One block of these elements.
  explicit BlockList(Block elements) {
    if (elements.empty()) return;
    size_ = elements.size();
    blocks_.push_back(std::make_shared<const Block>(std::move(elements)));
    starts_.push_back(0);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const_iterator begin() const { return const_iterator(&blocks_, 0); }
  const_iterator end() const { return const_iterator(&blocks_, blocks_.size()); }
  /// The blocks in order, for readers that keep something per block.
  const Blocks& blocks() const { return blocks_; }
  /// From the element at `index`, at most `size()`; found by a search over
  /// the blocks.
  const_iterator from(std::size_t index) const {
    if (index == size_) return end();
    const std::size_t block = blockOf(index);
    return const_iterator(&blocks_, block, index - starts_[block]);
  }
  const T& operator[](std::size_t index) const {
    const std::size_t block = blockOf(index);
    return (*blocks_[block])[index - starts_[block]];
  }

  /// How many leading elements lie in blocks this list shares with `other`.
  std::size_t sharedPrefix(const BlockList& other) const {
    std::size_t shared = 0;
    for (std::size_t block = 0;
         block < blocks_.size() && block < other.blocks_.size() && blocks_[block] == other.blocks_[block]; ++block) {
      shared += blocks_[block]->size();
    }
    return shared;
  }
  /// How many leading elements this list and `other` have in common; the
  /// blocks they share are not read.
  std::size_t commonPrefix(const BlockList& other) const {
    std::size_t common = sharedPrefix(other);
    auto mine = from(common);
    auto theirs = other.from(common);
    for (; mine != end() && theirs != other.end() && *mine == *theirs; ++mine, ++theirs) ++common;
    return common;
  }

  /// Empty when the list is as every operation leaves it, else what is
  /// wrong: no block is null, each starts where the ones before end, and
  /// the size counts them all. For tests.
  std::string invariantViolation() const {
    if (starts_.size() != blocks_.size()) return "a start for each block missing";
    std::size_t at = 0;
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
      if (blocks_[block] == nullptr) return "a null block";
      if (starts_[block] != at) return "a block that does not start where the ones before end";
      at += blocks_[block]->size();
    }
    return at == size_ ? "" : "a size that does not count the blocks";
  }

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
  // The last block starting at or before `index`, which holds it.
  std::size_t blockOf(std::size_t index) const {
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), index) - starts_.begin()) - 1;
  }

  Blocks blocks_;
  // Where each block starts in the list.
  std::vector<std::size_t> starts_;
  std::size_t size_ = 0;
};

/// Makes a list that starts with the first elements of another and goes on
/// with elements added one by one. It shares the blocks that lie wholly
/// among those first elements and copies the rest of them; the elements
/// added fill blocks of `kBlockSize`. Its blocks but the last are at least
/// half full, since a last block taken over with less is copied too: a
/// list made this way step after step has few blocks however small its
/// steps.
template <class T>
class BlockList<T>::Builder {
 public:
  static constexpr std::size_t kBlockSize = 512;

  Builder() = default;
  /// Starts with the first `count` elements of `list`, at most its size.
  Builder(const BlockList& list, std::size_t count) : size_(count) {
    std::size_t block = 0;
    for (; block < list.blocks_.size() && list.starts_[block] + list.blocks_[block]->size() <= count; ++block) {
      blocks_.push_back(list.blocks_[block]);
    }
    std::size_t copied = 0;
    if (block < list.blocks_.size()) {
      copied = count - list.starts_[block];
    } else if (!blocks_.empty() && blocks_.back()->size() < kBlockSize / 2) {
      --block;
      copied = blocks_.back()->size();
      blocks_.pop_back();
    }
    if (copied == 0) return;
    const Block& cut = *list.blocks_[block];
    open_.reserve(kBlockSize);
    open_.assign(cut.begin(), cut.begin() + static_cast<std::ptrdiff_t>(copied));
  }

  void push_back(T element) {
    if (open_.capacity() == 0) open_.reserve(kBlockSize);
    open_.push_back(std::move(element));
    ++size_;
    if (open_.size() == kBlockSize) close();
  }
  template <class Iterator>
  void append(Iterator first, Iterator last) {
    for (; first != last; ++first) push_back(*first);
  }
  /// The elements so far.
  std::size_t size() const { return size_; }

  /// Empty when the builder is as every operation leaves it, else what is
  /// wrong: no block is null, the open block is never full, and the size
  /// counts the blocks and the open one. For tests.
  std::string invariantViolation() const {
    std::size_t at = open_.size();
    for (const auto& block : blocks_) {
      if (block == nullptr) return "a null block";
      at += block->size();
    }
    if (open_.size() >= kBlockSize) return "an open block full or past full";
    return at == size_ ? "" : "a size that does not count the blocks";
  }

  BlockList take() && {
    close();
    return BlockList(std::move(blocks_));
  }

 private:
  void close() {
    if (open_.empty()) return;
    blocks_.push_back(std::make_shared<const Block>(std::move(open_)));
    open_ = Block();
  }

  Blocks blocks_;
  Block open_;
  std::size_t size_ = 0;
};

}  // namespace dirizada::containers
