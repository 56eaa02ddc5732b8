#pragma once
// Cards: the in-memory table of cards, slots 1 to CardCount + 100 (there is
// no slot 0). Slots 1..CardCount hold the cards in use, in display order.
#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "cards/card_record.h"

namespace orvan {

// The table is one block that may not exceed 65,536 bytes: a file of up to
// 126 cards loads (226 slots), one of 127 or more does not.
constexpr size_t kTableLimitBytes = 65536;
constexpr int kSpareSlots = 100;
// The most cards a card file may hold and still load: 126.
constexpr int kMaxLoadableCards = static_cast<int>(kTableLimitBytes / kRecordSize) - kSpareSlots;

// The table's block is mapped fresh from the system: its pages are zero
// already, so the slots are not written one by one, and the pages of spare
// slots are not touched until a card goes there. (calloc clears whatever
// part of the heap it reuses, which at start-up is most of the block.)
template <typename T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(size_t n) {
    if (n == 0) return nullptr;
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) {
    if (p != nullptr) ::munmap(p, n * sizeof(T));
  }
  // A slot made with no value is the block's zero bytes (all-zero is the
  // value-initialised record); any other construction is the usual one.
  template <typename U>
  void construct(U*) {}
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const ZeroedAllocator<U>&) const {
    return true;
  }
};

class CardTable {
 public:
  CardTable() = default;
  int Slots() const { return static_cast<int>(slots_.size()); }
  CardRecord& operator()(int slot) { return slots_.at(static_cast<size_t>(slot - 1)); }
  const CardRecord& operator()(int slot) const { return slots_.at(static_cast<size_t>(slot - 1)); }

 private:
  friend CardTable AllocateCards(int card_count);
  std::vector<CardRecord, ZeroedAllocator<CardRecord>> slots_;
};

// Creates Cards with slots 1 to card_count + 100, all bytes zero. Throws
// IoError 7 (out of memory) when the block would pass 65,536 bytes.
CardTable AllocateCards(int card_count);

}  // namespace orvan
