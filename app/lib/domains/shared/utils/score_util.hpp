#pragma once

namespace quorvel {

class ScoreUtil {
 public:
  ScoreUtil() = delete;

  // The share of correct answers in percent, rounded half away from zero
  // (1 of 3 gives 33, 2 of 3 gives 67); 0 when there were no questions.
  static int computeScore(int correct, int total);
};

}  // namespace quorvel
