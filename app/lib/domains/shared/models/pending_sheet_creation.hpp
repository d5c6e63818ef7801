#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/lib/domains/shared/enums/pending_sheet_creation_kind.hpp"
#include "app/lib/domains/shared/enums/sheet_size.hpp"

namespace quorvel {

// A creation asked for by the AI, document or scan flow and completed later,
// from the sheet screen (uploads, then the insert). The scanned pages
// themselves stay in the scan manager.
struct PendingSheetCreation {
  PendingSheetCreationKind kind = PendingSheetCreationKind::ai;
  std::int64_t folderId = 0;
  SheetSize size = SheetSize::medium;
  std::optional<std::string> schoolStudyLevel;
  std::optional<std::string> schoolClass;
  std::vector<std::filesystem::path> files;   // doc only
  std::optional<std::string> chapterIaSource;  // ai only

  struct Common {
    std::int64_t folderId = 0;
    SheetSize size = SheetSize::medium;
    std::optional<std::string> schoolStudyLevel;
    std::optional<std::string> schoolClass;
  };

  static PendingSheetCreation doc(Common common, std::vector<std::filesystem::path> files) {
    auto creation = of(PendingSheetCreationKind::doc, std::move(common));
    creation.files = std::move(files);
    return creation;
  }
  static PendingSheetCreation scan(Common common) { return of(PendingSheetCreationKind::scan, std::move(common)); }
  static PendingSheetCreation ai(Common common, std::string chapterIaSource) {
    auto creation = of(PendingSheetCreationKind::ai, std::move(common));
    creation.chapterIaSource = std::move(chapterIaSource);
    return creation;
  }

 private:
  static PendingSheetCreation of(PendingSheetCreationKind kind, Common common) {
    PendingSheetCreation creation;
    creation.kind = kind;
    creation.folderId = common.folderId;
    creation.size = common.size;
    creation.schoolStudyLevel = std::move(common.schoolStudyLevel);
    creation.schoolClass = std::move(common.schoolClass);
    return creation;
  }
};

}  // namespace quorvel
