#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "app/lib/domains/shared/models/quiz_item.hpp"

namespace quorvel {

// One answered question of a running quiz session (memory only).
struct SheetQuizCardHistoric {
  std::string question;
  std::string answer;
  bool isCorrect = false;
};

// A multiple-choice answer: the option the user chose and the first correct one.
struct SheetQCMCardHistoric : SheetQuizCardHistoric {
  std::string correctAnswer;

  static SheetQCMCardHistoric of(const QuizItem& item, const QuizItemAnswer& chosen) {
    SheetQCMCardHistoric card;
    card.question = item.question();
    card.answer = chosen.text();
    card.isCorrect = chosen.isCorrect();
    auto correct = std::find_if(item.answers().begin(), item.answers().end(),
                                [](const QuizItemAnswer& answer) { return answer.isCorrect(); });
    if (correct != item.answers().end()) card.correctAnswer = correct->text();
    return card;
  }
};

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

// The answers of one quiz session, one card per answered question.
template <class Card>
struct SheetQuizHistoric {
  std::vector<Card> quizCards;

  [[nodiscard]] std::size_t goodAnswersCount() const {
    return static_cast<std::size_t>(
        std::count_if(quizCards.begin(), quizCards.end(), [](const Card& card) { return card.isCorrect; }));
  }
};

using SheetQCMHistoric = SheetQuizHistoric<SheetQCMCardHistoric>;
using SheetOpenQuestionsHistoric = SheetQuizHistoric<SheetOpenQuestionsCardHistoric>;

}  // namespace quorvel
