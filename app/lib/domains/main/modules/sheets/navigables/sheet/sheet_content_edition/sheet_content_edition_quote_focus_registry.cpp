/*
 * Holds the focus handles of the quotes by node id and moves the keyboard into or out of their
 * fields. A body focus asked for an unregistered quote is kept in `_pendingBodyFocus`, then served
 * by the retry after a frame or by `tryFulfillPendingBodyFocus`, whichever comes first. There is
 * room for one pending id, so a later request that has to wait replaces the earlier one.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_quote_focus_registry.hpp"

#include <algorithm>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_editor_actions.hpp"

namespace quorvel {

namespace sheet_content_edition_quote_registry_detail {

bool fieldHasFocus(const std::shared_ptr<tk::FocusNode>& node) { return node && node->hasFocus(); }

}  // namespace sheet_content_edition_quote_registry_detail

SheetContentEditionQuoteFocusRegistry& SheetContentEditionQuoteFocusRegistry::instance() {
  static SheetContentEditionQuoteFocusRegistry registry;
  return registry;
}

void SheetContentEditionQuoteFocusRegistry::registerQuote(const std::string& nodeId,
                                                          SheetContentEditionQuoteFocusHandle handle) {
  // Replacing in place keeps at most one entry per id, which the lookups rely on when they stop at
  // the first match.
  for (auto& [id, existing] : _handles) {
    if (id == nodeId) {
      existing = std::move(handle);
      return;
    }
  }
  _handles.emplace_back(nodeId, std::move(handle));
}

void SheetContentEditionQuoteFocusRegistry::unregister(std::string_view nodeId, const tk::FocusNode* owner) {
  const auto before = _handles.size();
  std::erase_if(_handles, [&](const auto& entry) {
    // The owner is known by its body focus node. If a rebuilt quote has registered node B, the old
    // one's call with node A matches nothing and B stays.
    return entry.first == nodeId && (owner == nullptr || entry.second.bodyFocus.get() == owner);
  });
  // When nothing was removed, a pending focus must survive: it may be waiting for the rebuilt
  // quote or for one not yet built.
  if (_handles.size() == before) return;
  if (_pendingBodyFocus == nodeId) _pendingBodyFocus.reset();
}

bool SheetContentEditionQuoteFocusRegistry::isRegistered(std::string_view nodeId) const {
  return std::any_of(_handles.begin(), _handles.end(), [&](const auto& entry) { return entry.first == nodeId; });
}

std::optional<SheetContentEditionQuoteFocusHandle> SheetContentEditionQuoteFocusRegistry::handle(
    std::string_view nodeId) const {
  for (const auto& [id, handle] : _handles) {
    if (id == nodeId) return handle;
  }
  return std::nullopt;
}

bool SheetContentEditionQuoteFocusRegistry::focusBody(std::string_view nodeId) {
  const auto found = handle(nodeId);
  if (!found) return false;
  // The action runs from a copy of the handle, so it may change the registry. True means
  // registered: an empty action also counts as served and ends the retries.
  if (found->focusBody) found->focusBody();
  return true;
}

void SheetContentEditionQuoteFocusRegistry::scheduleBodyFocus(const std::string& nodeId) {
  if (focusBody(nodeId)) return;
  _pendingBodyFocus = nodeId;
  retryBodyFocus(nodeId, 0);
}

void SheetContentEditionQuoteFocusRegistry::retryBodyFocus(const std::string& nodeId, int attempt) {
  if (_pendingBodyFocus != nodeId) return;
  sheetContentEditionAfterNextFrame([this, nodeId, attempt] {
    // Checked again because the request may have been served or replaced while waiting for the
    // frame; this chain then ends without touching the new one.
    if (_pendingBodyFocus != nodeId) return;
    if (focusBody(nodeId)) {
      // Attempts run from 0 to 60, so 61 frames are tried before the request is dropped.
      _pendingBodyFocus.reset();
    } else if (attempt < kMaxBodyFocusRetries) {
      retryBodyFocus(nodeId, attempt + 1);
    } else {
      _pendingBodyFocus.reset();
    }
  });
}

bool SheetContentEditionQuoteFocusRegistry::tryFulfillPendingBodyFocus(std::string_view nodeId) {
  // An empty optional equals no id, so this also returns false when nothing is pending.
  if (_pendingBodyFocus != nodeId) return false;
  const bool ok = focusBody(nodeId);
  if (ok) _pendingBodyFocus.reset();
  return ok;
}

bool SheetContentEditionQuoteFocusRegistry::hasFocusedField() const { return focusedQuoteNodeId().has_value(); }

std::optional<std::string> SheetContentEditionQuoteFocusRegistry::focusedQuoteNodeId() const {
  using sheet_content_edition_quote_registry_detail::fieldHasFocus;
  for (const auto& [id, handle] : _handles) {
    if (fieldHasFocus(handle.bodyFocus) || fieldHasFocus(handle.authorFocus)) return id;
  }
  return std::nullopt;
}

void SheetContentEditionQuoteFocusRegistry::unfocusAll() {
  using sheet_content_edition_quote_registry_detail::fieldHasFocus;
  const auto handles = _handles;  // losing focus may unregister a quote
  for (const auto& [id, handle] : handles) {
    if (fieldHasFocus(handle.bodyFocus)) handle.bodyFocus->unfocus();
    if (fieldHasFocus(handle.authorFocus)) handle.authorFocus->unfocus();
  }
}

}  // namespace quorvel
