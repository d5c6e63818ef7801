#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "toolkit/editor/document_node.hpp"

namespace tk::editor::detail {

// Node id → position in the document's node list, by open addressing over one
// array: reading a long text made a map allocate, hash and free once per node.
// Slots keep a position and a hash, not the id: ids are compared through the
// node list, which the caller passes in and keeps in step.
class NodeIdIndex {
 public:
  // Indexes `nodes` afresh; the position of the first repeated id, if any
  // (the index is then incomplete).
  std::optional<std::size_t> rebuild(const std::vector<NodePtr>& nodes);
  std::optional<std::size_t> find(std::string_view id, const std::vector<NodePtr>& nodes) const;
  // Adds an id known to be absent.
  void insert(std::string_view id, std::size_t position);
  // Removes the id at `position` of `nodes`.
  void erase(std::size_t position, const std::vector<NodePtr>& nodes);
  // Positions at or past `from` move by `delta` (a node went in or out).
  void shift(std::size_t from, std::ptrdiff_t delta);

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t position = 0;  // + 1; 0 is free
  };
  static std::uint32_t hashOf(std::string_view id);
  std::size_t mask() const { return _slots.size() - 1; }
  std::size_t slotOf(std::string_view id, std::uint32_t hash, const std::vector<NodePtr>& nodes) const;
  void place(std::uint32_t hash, std::uint32_t position);
  void reserve(std::size_t count);

  std::vector<Slot> _slots;
  std::size_t _count = 0;
};

}  // namespace tk::editor::detail
