/*
 * Records a multiple-choice answer as plain text, copying what a later display needs from the quiz
 * item and the chosen option.
 */
#pragma once

#include <algorithm>
#include <string>

#include "app/lib/domains/shared/models/quiz_item.hpp"
#include "app/lib/domains/shared/models/sheet_quiz_card_historic.hpp"

namespace quorvel {

// A multiple-choice answer: the option the user chose and the first correct one.
struct SheetQCMCardHistoric : SheetQuizCardHistoric {
  // Stays empty when no option of the item is marked correct.
  std::string correctAnswer;

  static SheetQCMCardHistoric of(const QuizItem& item, const QuizItemAnswer& chosen) {
    SheetQCMCardHistoric card;
    card.question = item.question();
    card.answer = chosen.text();
    card.isCorrect = chosen.isCorrect();
    // Takes the first match, so with several correct options this text can differ from a chosen
    // answer that was also correct.
    auto correct = std::find_if(item.answers().begin(), item.answers().end(),
                                [](const QuizItemAnswer& answer) { return answer.isCorrect(); });
    if (correct != item.answers().end()) card.correctAnswer = correct->text();
    return card;
  }
};

}  // namespace quorvel
