#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/enums/subject_type.hpp"

namespace quorvel {

// A subject of a predefined sheet pack.
class Subject {
 public:
  static constexpr std::string_view kTypeName = "Subject";

  struct Fields {
    std::int64_t id = 0;
    // Announced, not yet available.
    bool isSoonActive = false;
    // Preselected for import.
    bool isAutoSelected = false;
    std::int64_t type = 0;
    std::string name;
    std::string color;
    std::string iconName;
    std::int64_t sheetCount = 0;
  };

  explicit Subject(Fields fields) : _fields(std::move(fields)) {}

  // Plain reads; any failure fails the subject.
  static Subject fromJson(const Json& json);

  [[nodiscard]] std::int64_t id() const { return _fields.id; }
  [[nodiscard]] bool isSoonActive() const { return _fields.isSoonActive; }
  [[nodiscard]] bool isAutoSelected() const { return _fields.isAutoSelected; }
  [[nodiscard]] std::int64_t type() const { return _fields.type; }
  [[nodiscard]] const std::string& name() const { return _fields.name; }
  [[nodiscard]] const std::string& color() const { return _fields.color; }
  [[nodiscard]] const std::string& iconName() const { return _fields.iconName; }
  [[nodiscard]] std::int64_t sheetCount() const { return _fields.sheetCount; }

  // Nothing for a code other than 1 and 2.
  [[nodiscard]] std::optional<SubjectType> subjectType() const { return subjectTypeFromCode(_fields.type); }
  [[nodiscard]] std::string icon() const;

 private:
  Fields _fields;
};

}  // namespace quorvel
