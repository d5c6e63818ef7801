/*
 * Keeps an ordered node list and its id index in step. Lookups go from id to position through the
 * index and then to the node in the list, and neighbours are found from that position. Each change
 * updates both sides, in an order that matters because the index compares ids through the list it
 * is handed. A repeated id is refused with an exception before anything changes.
 */
#include "toolkit/editor/document.hpp"

#include <algorithm>
#include <stdexcept>

namespace tk::editor {

namespace document_detail {
// Gives both kinds of position a number that can be compared within one node: a text position its
// offset, a block's upstream side 0 and its downstream side 1.
int positionRank(const NodePosition& p) {
  if (const auto* text = std::get_if<TextNodePosition>(&p)) return text->offset;
  return std::get<UpstreamDownstreamNodePosition>(p).affinity == TextAffinity::upstream ? 0 : 1;
}
}  // namespace document_detail

Document::Document(std::vector<NodePtr> nodes) { setNodes(std::move(nodes)); }

void Document::setNodes(std::vector<NodePtr> nodes) {
  detail::NodeIdIndex index;
  // The index is built in a local first, so a repeated id throws while the old nodes and index are
  // still in place.
  if (const auto repeated = index.rebuild(nodes)) throw std::invalid_argument("duplicate node id " + nodes[*repeated]->id());
  _nodes = std::move(nodes);
  _index = std::move(index);
}

NodePtr Document::nodeById(std::string_view id) const {
  const auto index = indexOf(id);
  return index ? _nodes[*index] : nullptr;
}

std::optional<std::size_t> Document::indexOf(std::string_view id) const {
  return _index.find(id, _nodes);
}

NodePtr Document::nodeBefore(std::string_view id) const {
  const auto index = indexOf(id);
  return index && *index > 0 ? _nodes[*index - 1] : nullptr;
}

NodePtr Document::nodeAfter(std::string_view id) const {
  const auto index = indexOf(id);
  return index ? nodeAt(*index + 1) : nullptr;
}

bool Document::isBefore(const DocumentPosition& a, const DocumentPosition& b) const {
  const auto ia = indexOf(a.nodeId);
  const auto ib = indexOf(b.nodeId);
  // An unknown id on either side answers false, so false does not prove that b comes first.
  if (!ia || !ib) return false;
  if (*ia != *ib) return *ia < *ib;
  return document_detail::positionRank(a.nodePosition) < document_detail::positionRank(b.nodePosition);
}

void Document::insertAt(std::size_t index, NodePtr node) {
  if (indexOf(node->id())) throw std::invalid_argument("duplicate node id " + node->id());
  // An index past the end appends: with 3 nodes, 10 becomes 3.
  index = std::min(index, _nodes.size());
  // Later positions move up before the new id enters the index; the other way round, the new entry
  // would be shifted too.
  _index.shift(index, 1);
  _nodes.insert(_nodes.begin() + static_cast<std::ptrdiff_t>(index), std::move(node));
  _index.insert(_nodes[index]->id(), index);
}

bool Document::remove(std::string_view id) {
  const auto index = indexOf(id);
  if (!index) return false;
  // The index entry goes while the node is still in the list, since its id is read from there.
  _index.erase(*index, _nodes);
  _nodes.erase(_nodes.begin() + static_cast<std::ptrdiff_t>(*index));
  _index.shift(*index + 1, -1);
  return true;
}

bool Document::replace(std::string_view id, NodePtr node) {
  const auto index = indexOf(id);
  if (!index) return false;
  // A node may replace itself under the same id; taking the id of another node throws.
  if (node->id() != id && indexOf(node->id())) throw std::invalid_argument("duplicate node id " + node->id());
  _index.erase(*index, _nodes);
  _nodes[*index] = std::move(node);
  _index.insert(_nodes[*index]->id(), *index);
  return true;
}

bool Document::hasEquivalentContent(const Document& other) const {
  if (_nodes.size() != other._nodes.size()) return false;
  for (std::size_t i = 0; i < _nodes.size(); ++i) {
    if (!(*_nodes[i] == *other._nodes[i])) return false;
  }
  return true;
}

}  // namespace tk::editor
