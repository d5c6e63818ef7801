#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/enums/folder_color.hpp"

namespace quorvel {

class ReviewSheet;

// A folder of sheets: one `review_sheet_folders` row. Equality is identity
// (by id), so none is defined.
class ReviewSheetFolder {
 public:
  ReviewSheetFolder(std::int64_t id, std::string createdAt, std::string name, std::string color, std::string iconName)
      : _id(id),
        _createdAt(std::move(createdAt)),
        _name(std::move(name)),
        _color(std::move(color)),
        _iconName(std::move(iconName)) {}

  // The folder shown for a sheet whose folder is unknown: no name, "mimosa",
  // icon "folder", created now.
  static ReviewSheetFolder placeholder(std::int64_t id);

  // Plain reads of all five keys, without reports.
  static ReviewSheetFolder fromJson(const Json& json);
  // {id, created_at, name, color, icon_name}.
  [[nodiscard]] Json toJson() const;

  [[nodiscard]] std::int64_t id() const { return _id; }
  // Kept exactly as received.
  [[nodiscard]] const std::string& createdAt() const { return _createdAt; }
  [[nodiscard]] const std::string& name() const { return _name; }
  [[nodiscard]] const std::string& color() const { return _color; }
  [[nodiscard]] const std::string& iconName() const { return _iconName; }

  // Nothing for a colour name outside the six (the app only writes those).
  [[nodiscard]] std::optional<FolderColor> colorInfo() const { return enumByName<FolderColor>(_color); }
  [[nodiscard]] std::string icon() const;

  // The given sheets of this folder, in their order.
  [[nodiscard]] std::vector<ReviewSheet> sheetsInFolder(const std::vector<ReviewSheet>& sheets) const;
  // Percentage (0 to 100, halves away from zero) of the given sheets that are
  // acquired; the sheets are not filtered by folder.
  [[nodiscard]] int progressionInPercent(const std::vector<ReviewSheet>& sheets) const;

 private:
  std::int64_t _id;
  std::string _createdAt;
  std::string _name;
  std::string _color;
  std::string _iconName;
};

}  // namespace quorvel
