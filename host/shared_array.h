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

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace host {

template <typename T>
class SharedArray {
 public:
  SharedArray() = default;
  SharedArray(std::vector<T> items) : items_(Hold(std::move(items))) {}  // NOLINT: a vector's stand-in
  SharedArray(std::initializer_list<T> items) : items_(Hold(std::vector<T>(items))) {}
  SharedArray& operator=(std::vector<T> items) {
    items_ = Hold(std::move(items));
    return *this;
  }
  SharedArray& operator=(std::initializer_list<T> items) {
    items_ = Hold(std::vector<T>(items));
    return *this;
  }

  size_t size() const { return items_ ? items_->size() : 0; }
  bool empty() const { return size() == 0; }
  const T* data() const { return items_ ? items_->data() : nullptr; }
  const T& operator[](size_t i) const { return (*items_)[i]; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size(); }

  // The items to change, this copy's own from now on.
  std::vector<T>& Edit() {
    if (!items_) {
      items_ = std::make_shared<std::vector<T>>();
    } else if (items_.use_count() > 1) {
      items_ = std::make_shared<std::vector<T>>(*items_);
    }
    return *items_;
  }
  void push_back(const T& item) { Edit().push_back(item); }
  void reserve(size_t count) { Edit().reserve(count); }
  void clear() { items_.reset(); }

  // The items as a vector, this copy left empty (moved when not shared).
  std::vector<T> Take() {
    std::vector<T> taken = items_ && items_.use_count() == 1 ? std::move(*items_)
                           : items_                        ? *items_
                                                           : std::vector<T>();
    items_.reset();
    return taken;
  }

  // True when both hold the same items without copies (both empty counts).
  bool SharesItemsWith(const SharedArray& other) const { return items_ == other.items_; }

 private:
  static std::shared_ptr<std::vector<T>> Hold(std::vector<T>&& items) {
    if (items.empty()) return nullptr;
    return std::make_shared<std::vector<T>>(std::move(items));
  }

  std::shared_ptr<std::vector<T>> items_;
};

}  // namespace host
