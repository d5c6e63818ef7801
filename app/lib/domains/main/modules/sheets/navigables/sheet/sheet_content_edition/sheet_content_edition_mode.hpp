#pragma once

namespace quorvel {

// Which row the editor's toolbar shows.
enum class SheetContentEditionMode { classic, stylingSection, stylingWords };

}  // namespace quorvel
