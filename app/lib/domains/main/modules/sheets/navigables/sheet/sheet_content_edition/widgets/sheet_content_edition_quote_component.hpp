#pragma once

#include <memory>
#include <string>

#include "toolkit/editor/editor.hpp"
#include "toolkit/ui/focus/focus_node.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

struct SheetContentEditionQuoteComponentOptions {
  std::weak_ptr<tk::editor::Editor> editor;
  std::shared_ptr<tk::FocusNode> editorFocusNode;
  std::string nodeId;
  std::string body;
  std::string author;
};

// A quote block: its body and author typed into two fields outside the
// editor's own text, each change written to the node at once. Return, Done
// or a pasted line break leaves for the block below. A body focus asked
// before the quote was built is served as it appears; a fresh "« »" is
// selected after 400 ms so the first letter replaces it.
class SheetContentEditionQuoteComponent final : public tk::StatefulWidget {
 public:
  static constexpr const char* kPlaceholder = "« »";
  static constexpr const char* kTapRegionGroup = "sheetContentEditionQuote";

  explicit SheetContentEditionQuoteComponent(SheetContentEditionQuoteComponentOptions options)
      : _options(std::move(options)) {}
  const SheetContentEditionQuoteComponentOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  SheetContentEditionQuoteComponentOptions _options;
};

}  // namespace quorvel
