#pragma once

namespace quorvel {

// The tab the sheet screen shows; the header switches it.
enum class SheetTabState { reviewSheet, memoCards, podcast };

// The sheet screen itself, or the PDF export view in its place.
enum class SheetViewState { sheet, PDF };

}  // namespace quorvel
