#pragma once

#include <string>

#include "app/lib/domains/shared/models/quiz_item.hpp"
#include "app/lib/domains/shared/models/sheet_quiz_card_historic.hpp"

namespace quorvel {

// An open question: the reference answer and the user's own judgement.
struct SheetOpenQuestionsCardHistoric : SheetQuizCardHistoric {
  static SheetOpenQuestionsCardHistoric of(const QuizItem& item, bool judgedCorrect) {
    SheetOpenQuestionsCardHistoric card;
    card.question = item.question();
    card.answer = item.answers().empty() ? std::string() : item.answers().front().text();
    card.isCorrect = judgedCorrect;
    return card;
  }
};

}  // namespace quorvel
