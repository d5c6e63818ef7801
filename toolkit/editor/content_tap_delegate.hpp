#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "toolkit/editor/document_position.hpp"
#include "toolkit/ui/painting/geometry.hpp"

namespace tk::editor {

class Document;
class DocumentComposer;
class DocumentLayout;
class Editor;

enum class TapHandlingInstruction { halt, continueHandling };

// A tap on the document: the point in the view and the position nearest to it.
struct DocumentTapDetails {
  Editor& editor;
  const DocumentLayout& layout;
  Offset viewPosition;
  std::optional<DocumentPosition> position;
};

// Asked, in order, about every tap on the document before the editor's own
// handling (which places the caret): a delegate that halts ends it.
class ContentTapDelegate {
 public:
  virtual ~ContentTapDelegate() = default;
  virtual TapHandlingInstruction onTap(const DocumentTapDetails& /*details*/) {
    return TapHandlingInstruction::continueHandling;
  }
  virtual TapHandlingInstruction onDoubleTap(const DocumentTapDetails& /*details*/) {
    return TapHandlingInstruction::continueHandling;
  }
};
using ContentTapDelegatePtr = std::shared_ptr<ContentTapDelegate>;
using ContentTapDelegates = std::vector<ContentTapDelegatePtr>;

}  // namespace tk::editor
