#pragma once
// Positions found by name, names compared case-insensitively (ASCII), in one flat table:
// no allocation per name, however many there are. The names live with their owner, who
// tells the index the name at a position (`nameOf`).

#include <cstdint>
#include <string_view>
#include <vector>

namespace zelkora {

class NameIndex {
 public:
  static constexpr size_t None = ~size_t{0};

  // The position stored for `name`, or None.
  template <typename NameOf>
  size_t find(std::string_view name, const NameOf& nameOf) const {
    if (slots_.empty()) return None;
    const uint32_t hash = Hash(name);
    for (size_t i = hash & mask();; i = (i + 1) & mask()) {
      const Slot& slot = slots_[i];
      if (slot.position == 0) return None;
      if (slot.hash == hash && Same(nameOf(slot.position - 1), name)) return slot.position - 1;
    }
  }
  // Stores `position` for `name` unless the name has one; false then.
  template <typename NameOf>
  bool insert(std::string_view name, size_t position, const NameOf& nameOf) {
    if (find(name, nameOf) != None) return false;
    if ((count_ + 1) * 2 > slots_.size()) grow();
    place(Slot{static_cast<uint32_t>(position + 1), Hash(name)});
    ++count_;
    return true;
  }

  static bool Same(std::string_view a, std::string_view b);

 private:
  struct Slot {
    uint32_t position = 0;  // position + 1; 0: empty
    uint32_t hash = 0;
  };
  static uint32_t Hash(std::string_view name);
  size_t mask() const { return slots_.size() - 1; }
  void place(Slot slot);
  void grow();

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace zelkora
