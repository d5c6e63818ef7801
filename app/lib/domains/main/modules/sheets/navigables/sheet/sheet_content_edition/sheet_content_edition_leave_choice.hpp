#pragma once

namespace quorvel {

// The answer of the unsaved-changes prompt; `dismiss` when closed by a tap outside.
enum class SheetContentEditionLeaveChoice { discard, save, dismiss };

}  // namespace quorvel
