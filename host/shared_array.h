// A list that copies of an object share until one of them changes it.
//
// An export copies the user's document (the dialog's copy) and the module
// polygonises that copy again: with plain vectors a scene's points and
// polygons were held three times while the frame was drawn. Copying a
// SharedArray shares its items; the first change through a copy gives that
// copy its own items first, so a change is never seen by the others.
//
// Reading never copies: only the const accessors read, and the changing
// ones are named for what they do. Copies may be read from several threads
// at once; changing one while another thread copies that same object is a
// race, as it is for a vector.
#pragma once

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace host {

template <typename T>
class SharedArray {
 public:
  SharedArray() = default;
  SharedArray(std::vector<T> items) : block_(Hold(std::move(items))) {}  // NOLINT: a vector's stand-in
  SharedArray(std::initializer_list<T> items) : block_(Hold(std::vector<T>(items))) {}
  SharedArray(const SharedArray& other) : block_(other.block_) {
    if (block_ != nullptr) block_->owners.fetch_add(1, std::memory_order_relaxed);
  }
  SharedArray(SharedArray&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  SharedArray& operator=(SharedArray other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  SharedArray& operator=(std::vector<T> items) {
    Reset(Hold(std::move(items)));
    return *this;
  }
  SharedArray& operator=(std::initializer_list<T> items) {
    Reset(Hold(std::vector<T>(items)));
    return *this;
  }
  ~SharedArray() { Reset(nullptr); }

  size_t size() const { return block_ != nullptr ? block_->items.size() : 0; }
  bool empty() const { return size() == 0; }
  const T* data() const { return block_ != nullptr ? block_->items.data() : nullptr; }
  const T& operator[](size_t i) const { return block_->items[i]; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size(); }

  // The items to change, this copy's own from now on.
  std::vector<T>& Edit() {
    if (block_ == nullptr) {
      block_ = new Block;
    } else if (Shared()) {
      Reset(new Block{1, block_->items});
    }
    return block_->items;
  }
  void push_back(const T& item) { Edit().push_back(item); }
  void reserve(size_t count) { Edit().reserve(count); }
  void clear() { Reset(nullptr); }

  // The items as a vector, this copy left empty (moved when not shared).
  std::vector<T> Take() {
    std::vector<T> taken;
    if (block_ != nullptr) taken = Shared() ? block_->items : std::move(block_->items);
    Reset(nullptr);
    return taken;
  }

  // True when both hold the same items without copies (both empty counts).
  bool SharesItemsWith(const SharedArray& other) const { return block_ == other.block_; }

 private:
  // The items and how many copies hold them. A plain counted block rather
  // than a shared pointer: the host is built with and without run-time type
  // information in different places, and the sanitizers' checks of a shared
  // pointer's control block fail across that line.
  struct Block {
    std::atomic<long> owners{1};
    std::vector<T> items;
  };

  static Block* Hold(std::vector<T>&& items) {
    if (items.empty()) return nullptr;
    return new Block{1, std::move(items)};
  }

  bool Shared() const { return block_->owners.load(std::memory_order_acquire) > 1; }

  // Lets go of the held block, deleting it when this was its last holder.
  void Reset(Block* block) {
    if (block_ != nullptr && block_->owners.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
    block_ = block;
  }

  Block* block_ = nullptr;
};

}  // namespace host
