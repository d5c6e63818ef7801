#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "app/lib/domains/shared/enums/quiz_badge_status.hpp"
#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

enum class QuizBadgeSize { small, medium, mediumLarge, large };

template <>
struct EnumDescriptor<QuizBadgeSize> {
  static constexpr std::string_view typeName = "QuizBadgeSize";
  static constexpr std::array<std::string_view, 4> names{"small", "medium", "mediumLarge", "large"};
};

// The side on which an action button shows its icon.
enum class IconPosition { left, right };

// The tones of one folder colour that the quiz screens draw with.
struct FolderTones {
  tk::Color disc;
  tk::Color ring;
  tk::Color swatch;  // the folder picker's colour
  tk::Color dark;
};

struct QuizBadgeOptions {
  FolderColor folderColor = FolderColor::lavanda;
  QuizBadgeStatus status = QuizBadgeStatus::empty;
  QuizBadgeSize size = QuizBadgeSize::small;
};

// The emblem of a quiz level in the folder's colours: the badge background
// alone for `empty`, with a ringed disc and a check for `master`, and a star
// as well for `expert`. As wide as its size's badge.
class QuizBadge final : public tk::StatelessWidget {
 public:
  struct Metrics {
    double badgeWidth;
    double discDiameter;
    double ringWidth;
    double shadow;  // offset downwards and blur
    double checkWidth;
    double starWidth;
    double starOffset;
  };

  explicit QuizBadge(QuizBadgeOptions options) : _options(options) {}
  const QuizBadgeOptions& options() const noexcept { return _options; }

  static FolderTones tones(FolderColor color);
  static Metrics metrics(QuizBadgeSize size, QuizBadgeStatus status);

  tk::Color bgColor(tk::BuildContext& context) const;
  tk::Color checkColor(tk::BuildContext& context) const;
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  QuizBadgeOptions _options;
};

}  // namespace quorvel
