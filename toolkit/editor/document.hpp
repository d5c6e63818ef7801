#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/async/change_notifier.hpp"
#include "toolkit/editor/detail/node_id_index.hpp"
#include "toolkit/editor/document_node.hpp"
#include "toolkit/editor/document_position.hpp"

namespace tk::editor {

// The ordered nodes of a document with an id → index table. Changed only
// through the editor's commands; listeners hear once per edit.
class Document : public ChangeNotifier {
 public:
  Document() = default;
  explicit Document(std::vector<NodePtr> nodes);

  const std::vector<NodePtr>& nodes() const noexcept { return _nodes; }
  std::size_t size() const noexcept { return _nodes.size(); }
  bool isEmpty() const noexcept { return _nodes.empty(); }
  NodePtr nodeAt(std::size_t index) const { return index < _nodes.size() ? _nodes[index] : nullptr; }
  NodePtr nodeById(std::string_view id) const;
  std::optional<std::size_t> indexOf(std::string_view id) const;
  NodePtr nodeBefore(std::string_view id) const;
  NodePtr nodeAfter(std::string_view id) const;
  NodePtr firstNode() const { return _nodes.empty() ? nullptr : _nodes.front(); }
  NodePtr lastNode() const { return _nodes.empty() ? nullptr : _nodes.back(); }
  // Whether `a` comes before `b` in document order.
  bool isBefore(const DocumentPosition& a, const DocumentPosition& b) const;

  // Plain changes; the editor records them as events and notifies.
  void insertAt(std::size_t index, NodePtr node);
  bool remove(std::string_view id);
  bool replace(std::string_view id, NodePtr node);
  void setNodes(std::vector<NodePtr> nodes);
  void notifyChanged() { notifyListeners(); }

  // Equal when the nodes are equal one by one.
  bool hasEquivalentContent(const Document& other) const;

 private:
  std::vector<NodePtr> _nodes;
  detail::NodeIdIndex _index;
};

}  // namespace tk::editor
