#pragma once

#include <string>

#include "app/lib/domains/main/modules/flash_quizz/domain/entities/flash_quizz_item.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/decoration.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

struct QuizzCardOptions {
  FlashQuizzItem item;
  // The position of the chosen answer in the list, its text, its correctness.
  tk::Callback<void(int index, const std::string& answerText, bool isCorrect)> onAnswer;
  // Once, after the card's first frame: the gradient the screen behind takes.
  tk::Callback<void(const tk::LinearGradient& gradient)> onGradient;
};

// One flash-quiz question with its answers.
class QuizzCard final : public tk::StatefulWidget {
 public:
  explicit QuizzCard(QuizzCardOptions options) : _options(std::move(options)) {}
  const QuizzCardOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

  // The folder's gradient, top to bottom; without a folder (or with a colour
  // the app does not know) the lilac one, left to right.
  static tk::LinearGradient backgroundGradient(const FlashQuizzItem& item);

 private:
  QuizzCardOptions _options;
};

}  // namespace quorvel
