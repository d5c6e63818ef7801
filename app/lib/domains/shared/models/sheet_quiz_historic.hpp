/*
 * Collects the cards of a session and derives the score from them, for both kinds of quiz through
 * one template.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "app/lib/domains/shared/models/sheet_open_questions_card_historic.hpp"
#include "app/lib/domains/shared/models/sheet_qcm_card_historic.hpp"

namespace quorvel {

// The answers of one quiz session, one card per answered question.
template <class Card>
struct SheetQuizHistoric {
  std::vector<Card> quizCards;

  // Counts afresh on each call, so the score cannot drift from the cards; an empty session gives
  // 0.
  [[nodiscard]] std::size_t goodAnswersCount() const {
    return static_cast<std::size_t>(
        std::count_if(quizCards.begin(), quizCards.end(), [](const Card& card) { return card.isCorrect; }));
  }
};

using SheetQCMHistoric = SheetQuizHistoric<SheetQCMCardHistoric>;
using SheetOpenQuestionsHistoric = SheetQuizHistoric<SheetOpenQuestionsCardHistoric>;

}  // namespace quorvel
