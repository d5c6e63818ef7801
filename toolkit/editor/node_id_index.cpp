/*
 * Finds the position of a node in a document's node list from its id, using an open-addressing
 * hash table with linear probing. A slot holds only a 32-bit hash and the position plus one, 0
 * marking it empty; the ids themselves are read from the node list. Callers therefore pass a list
 * whose positions agree with the index, and call shift when other nodes move.
 */
#include "toolkit/editor/detail/node_id_index.hpp"

#include <algorithm>
#include <bit>
#include <functional>

namespace tk::editor::detail {

namespace {
constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
}  // namespace

std::uint32_t NodeIdIndex::hashOf(std::string_view id) {
  const auto h = std::hash<std::string_view>{}(id);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// The size is a power of two, so masking can wrap a probe: 5 entries want 10 slots and get 16. The
// table never shrinks here. Growing reuses the stored hashes and reads no node.
void NodeIdIndex::reserve(std::size_t count) {
  // At most half full, so that probes stay short.
  const auto wanted = std::bit_ceil(std::max<std::size_t>(8, count * 2));
  if (wanted <= _slots.size()) return;
  auto old = std::move(_slots);
  _slots.assign(wanted, Slot{});
  for (const auto& s : old) {
    if (s.position != 0) place(s.hash, s.position);
  }
}

// Does not look for duplicates and needs an empty slot, or the probe would not end; reserve comes
// first.
void NodeIdIndex::place(std::uint32_t hash, std::uint32_t position) {
  auto at = hash & mask();
  while (_slots[at].position != 0) at = (at + 1) & mask();
  _slots[at] = {hash, position};
}

std::size_t NodeIdIndex::slotOf(std::string_view id, std::uint32_t hash, const std::vector<NodePtr>& nodes) const {
  if (_slots.empty()) return kNotFound;
  for (auto at = hash & mask();; at = (at + 1) & mask()) {
    const auto& s = _slots[at];
    if (s.position == 0) return kNotFound;
    // Comparing hashes first spares following the node pointer for most foreign entries.
    if (s.hash == hash && nodes[s.position - 1]->id() == id) return at;
  }
}

std::optional<std::size_t> NodeIdIndex::rebuild(const std::vector<NodePtr>& nodes) {
  _slots.clear();
  _count = 0;
  reserve(nodes.size());
  // Each id lies behind two pointers, cold for a freshly read document: they
  // are fetched some nodes ahead.
  constexpr std::size_t kNodesAhead = 8;
  constexpr std::size_t kIdsAhead = 4;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (i + kNodesAhead < nodes.size()) __builtin_prefetch(nodes[i + kNodesAhead].get());
    if (i + kIdsAhead < nodes.size()) __builtin_prefetch(nodes[i + kIdsAhead]->id().data());
    const auto& id = nodes[i]->id();
    const auto hash = hashOf(id);
    // A duplicate id stops the build and its second position is returned; later nodes are then not
    // indexed.
    if (slotOf(id, hash, nodes) != kNotFound) return i;
    place(hash, static_cast<std::uint32_t>(i + 1));
    ++_count;
  }
  return std::nullopt;
}

std::optional<std::size_t> NodeIdIndex::find(std::string_view id, const std::vector<NodePtr>& nodes) const {
  const auto at = slotOf(id, hashOf(id), nodes);
  if (at == kNotFound) return std::nullopt;
  return _slots[at].position - 1;
}

void NodeIdIndex::insert(std::string_view id, std::size_t position) {
  reserve(_count + 1);
  place(hashOf(id), static_cast<std::uint32_t>(position + 1));
  ++_count;
}

// Needs the node still in the list at its position. Other positions stay as they are until shift.
void NodeIdIndex::erase(std::size_t position, const std::vector<NodePtr>& nodes) {
  const auto& id = nodes[position]->id();
  auto hole = slotOf(id, hashOf(id), nodes);
  if (hole == kNotFound) return;
  --_count;
  // Backward shift: each later slot of the run moves into the hole unless its
  // home lies cyclically after the hole, so no probe meets a gap too soon.
  for (auto next = (hole + 1) & mask(); _slots[next].position != 0; next = (next + 1) & mask()) {
    const auto home = _slots[next].hash & mask();
    // With the hole at 2 and next at 4, an entry whose home is 3 or 4 stays, while one with home 2
    // moves back. The second form covers a run that wraps past the table's end.
    const bool homeAfterHole = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (homeAfterHole) continue;
    _slots[hole] = _slots[next];
    hole = next;
  }
  _slots[hole] = Slot{};
}

void NodeIdIndex::shift(std::size_t from, std::ptrdiff_t delta) {
  for (auto& s : _slots) {
    if (s.position != 0 && s.position - 1 >= from) s.position = static_cast<std::uint32_t>(s.position + delta);
  }
}

}  // namespace tk::editor::detail
