/*
 * Holds a to-do line as a text node with a completion flag. The flag has no setter, so a change
 * means building another node, and the copy methods do that through `make`, which hands out
 * pointers to const.
 */
#pragma once

#include <memory>

#include "toolkit/editor/text_node.hpp"

namespace tk::editor {

// A to-do line with a check box. Its text is plain: writers ignore spans.
class TaskNode final : public TextNode {
 public:
  TaskNode(std::string id, AttributedText text, bool isComplete, NodeMetadata metadata = {})
      : TextNode(std::move(id), std::move(text), std::move(metadata)), _isComplete(isComplete) {}

  static std::shared_ptr<const TaskNode> make(std::string id, AttributedText text, bool isComplete,
                                              NodeMetadata metadata = {}) {
    return std::make_shared<const TaskNode>(std::move(id), std::move(text), isComplete, std::move(metadata));
  }

  bool isComplete() const noexcept { return _isComplete; }

  // The copy carries over the id, completion state and metadata, so an edit to the text neither
  // unticks the task nor changes its identity.
  TextNodePtr copyWithText(AttributedText text) const override {
    return make(id(), std::move(text), _isComplete, metadata());
  }
  NodePtr copyWithMetadata(NodeMetadata metadata) const override {
    return make(id(), text(), _isComplete, std::move(metadata));
  }

 protected:
  bool sameContent(const DocumentNode& other) const override;

 private:
  bool _isComplete;
};

}  // namespace tk::editor
