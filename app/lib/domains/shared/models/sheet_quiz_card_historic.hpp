#pragma once

#include <string>

namespace quorvel {

// One answered question of a running quiz session (memory only).
struct SheetQuizCardHistoric {
  std::string question;
  std::string answer;
  bool isCorrect = false;
};

}  // namespace quorvel
