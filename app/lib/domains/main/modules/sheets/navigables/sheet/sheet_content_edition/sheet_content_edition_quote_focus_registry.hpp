#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/editor/editor.hpp"
#include "toolkit/ui/focus/focus_node.hpp"

namespace quorvel {

// What the editor's handlers and operations reach of one laid-out quote.
struct SheetContentEditionQuoteFocusHandle {
  std::weak_ptr<tk::editor::Editor> editor;
  std::shared_ptr<tk::FocusNode> editorFocusNode;
  std::shared_ptr<tk::FocusNode> bodyFocus;
  std::function<void()> focusBody;
  std::shared_ptr<tk::FocusNode> authorFocus;
};

// The quotes on screen, by node id, and a body focus asked for before its quote
// was built. Process-wide, so the editor's request handlers can tell whether a
// field outside the editor's own text has the keyboard.
class SheetContentEditionQuoteFocusRegistry {
 public:
  // Body focus tries after the first one, one per frame.
  static constexpr int kMaxBodyFocusRetries = 60;

  static SheetContentEditionQuoteFocusRegistry& instance();

  void registerQuote(const std::string& nodeId, SheetContentEditionQuoteFocusHandle handle);
  // With `owner`, only when the quote registered under the id is still that
  // one (a rebuilt quote registers before the old one goes).
  void unregister(std::string_view nodeId, const tk::FocusNode* owner = nullptr);
  bool isRegistered(std::string_view nodeId) const;
  // Runs the quote's focus-body action; false when the quote is not built.
  bool focusBody(std::string_view nodeId);
  // Focuses the body now, or once its quote is built (retried per frame).
  void scheduleBodyFocus(const std::string& nodeId);
  // A quote just built serves the body focus pending for it.
  bool tryFulfillPendingBodyFocus(std::string_view nodeId);
  const std::optional<std::string>& pendingBodyFocusNodeId() const noexcept { return _pendingBodyFocus; }

  bool hasFocusedField() const;
  std::optional<std::string> focusedQuoteNodeId() const;
  std::optional<SheetContentEditionQuoteFocusHandle> handle(std::string_view nodeId) const;
  void unfocusAll();

 private:
  SheetContentEditionQuoteFocusRegistry() = default;
  void retryBodyFocus(const std::string& nodeId, int attempt);

  std::vector<std::pair<std::string, SheetContentEditionQuoteFocusHandle>> _handles;
  std::optional<std::string> _pendingBodyFocus;
};

}  // namespace quorvel
