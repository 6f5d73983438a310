// Arena blocks from the host allocator.
#include "core/arena.h"

#include "core/stack.h"
#include "sdk/memory.h"

namespace {

constexpr size_t kAlignment = 16;
constexpr size_t kFirstBlock = 4096;
constexpr size_t kLargestBlock = size_t{1} << 20;

size_t AlignUp(size_t bytes) {
  // Rounds up to a multiple of 16 by adding 15 and clearing the low four bits, for example 20
  // becomes 32 while 32 and 0 stay as they are; this works only because kAlignment is a power of
  // two.
  return (bytes + kAlignment - 1) & ~(kAlignment - 1);
}

}  // namespace

// A block's header; its records follow it.
struct Arena::Block {
  Block* previous;
  size_t size;  // bytes for records
  size_t used;
};

void* Arena::Allocate(size_t bytes) {
  const size_t needed = AlignUp(bytes);
  // A new block is taken when there is none yet or the current one has fewer free bytes than the
  // aligned request.
  if (current_ == nullptr || current_->size - current_->used < needed) {
    if (nextSize_ == 0) nextSize_ = kFirstBlock;
    // The size doubles until it holds the request, so a first request of 10000 bytes gets 4096,
    // then 8192, then a 16384-byte block.
    size_t size = nextSize_;
    while (size < needed) size *= 2;
    // Growth stops at 1 MiB, but a larger request still gets a block of its own doubled size.
    if (nextSize_ < kLargestBlock) nextSize_ *= 2;
    void* raw = MemAlloc(AlignUp(sizeof(Block)) + size);
    if (raw == nullptr) {
      MemoryErrorFlag::Set();
      return nullptr;
    }
    Block* block = static_cast<Block*>(raw);
    // The chain runs newest to oldest, and Release walks it through previous.
    block->previous = current_;
    block->size = size;
    block->used = 0;
    current_ = block;
  }
  char* records = reinterpret_cast<char*>(current_) + AlignUp(sizeof(Block));
  void* result = records + current_->used;
  // Used advances by the aligned size, so the next record also starts on a 16-byte boundary.
  current_->used += needed;
  return result;
}

void Arena::Adopt(Arena& other) {
  if (&other == this || other.current_ == nullptr) return;
  if (current_ == nullptr) {
    current_ = other.current_;
    nextSize_ = other.nextSize_;
  } else {
    // The other chain goes in right behind the current block.
    Block* oldest = other.current_;
    while (oldest->previous != nullptr) oldest = oldest->previous;
    // The other chain is spliced in behind the current block, which keeps its place at the head.
    oldest->previous = current_->previous;
    current_->previous = other.current_;
  }
  // Emptying other keeps its destructor from freeing the adopted blocks a second time.
  other.current_ = nullptr;
  other.nextSize_ = 0;
}

void Arena::Release() {
  while (current_ != nullptr) {
    Block* previous = current_->previous;
    MemFree(current_);
    current_ = previous;
  }
  // After a release, the next block starts again at 4 KiB.
  nextSize_ = 0;
}
