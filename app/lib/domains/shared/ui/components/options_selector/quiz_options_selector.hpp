#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "app/lib/domains/shared/ui/components/options_selector/option.hpp"
#include "app/lib/domains/shared/ui/components/options_selector/options_selector_controller.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

struct QuizOptionsSelectorOptions {
  std::vector<Option> options;
  bool isLatex = false;  // labels are Markdown with formulas
  std::optional<FolderColor> folderColor;  // tints the badge of a right answer
  tk::Callback<void(const std::vector<std::string>& selected, int index, bool isCorrect)> onSelect;
  OptionsSelectorController* controller = nullptr;  // required; must outlive the selector
  // An answer given before the list was shown (a question shown again): the
  // list starts answered, without the clapping.
  std::optional<std::string> answeredValue;
};

// The answers of a multiple-choice question. The first tap locks the answer
// in: right answers turn light, the chosen one gets a badge (right) or a cross
// (wrong), and hands clap over a right choice. The controller's reset() asks
// again.
class QuizOptionsSelector final : public tk::StatefulWidget {
 public:
  explicit QuizOptionsSelector(QuizOptionsSelectorOptions options) : _options(std::move(options)) {}
  const QuizOptionsSelectorOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  QuizOptionsSelectorOptions _options;
};

}  // namespace quorvel
