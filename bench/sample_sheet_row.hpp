/*
 * Makes sheet data for benchmarks: a fixed JSON row, and text of roughly a requested size. The row
 * has id 0 and empty content, which a caller replaces with its own id and the generated text. Both
 * depend only on their arguments, so repeated runs work on the same input.
 */
#pragma once

#include <cstddef>
#include <string>

#include "app/lib/domains/shared/models/review_sheet.hpp"

namespace quorvel::bench {

// One sheet row as the backend gives it, every column filled; the benches
// set `id` and `content` per sheet.
inline Json sampleSheetRow() {
  // Parsed anew on each call, so a caller can change its row without touching another's, but also
  // pays for the parse each time.
  return Json::parse(R"({
    "id": 0, "folder_id": 3, "source": 4, "category": "Histoire", "name": "Fiche",
    "created_at": "2025-03-01T10:00:00.123456+00:00", "updated_at": "2025-03-02T08:30:00.500Z",
    "status": {"content": 3, "metadata": 3, "training": 3, "memo_cards": 1},
    "status_generation_times": {"content": {"started_at": "2025-03-01T10:00:01Z"}},
    "metadata": {"content_type": "markdown"}, "podcast_path": null, "voice_recorder_path": null,
    "coach_conversation_id": null, "creation_config": {"target_lang": "fr", "size": "medium"},
    "memo_cards": [{"id": "g", "name": "Dates", "cards": [{"id": "m", "question": "1789 ?", "answer": "Bastille"}]}],
    "quizzes": [{"id": "q", "type": 1, "items": [{"id": "i", "question": "Quand ?", "learning_status": 2,
      "answers": [{"id": "a", "text": "1789", "is_correct": true}]}], "items_count": 10, "creation_status": 3}],
    "content": "", "category_order": 1, "last_opened_at": "2025-03-03T18:00:00.000Z",
    "school_study_level": "secondary2", "school_class": "second", "img_source_path": ["img/a-img.jpeg"],
    "file_source_path": [], "user_image_paths": [], "topic_id": null, "is_public": false,
    "community_saves_count": 1})");
}

// About `bytes` of sheet content in the stored format: chapters, accents,
// quotes, a table and maths, so the text needs escaping like real content.
inline std::string sampleSheetContent(int seed, std::size_t bytes) {
  static const char* const kParagraphs[] = {
      "## Chapitre {n} : la Révolution française\n",
      "Le 14 juillet 1789, les Parisiens prennent la Bastille ; c'est « le début » de la Révolution.\n",
      "> \"La liberté consiste à pouvoir faire tout ce qui ne nuit pas à autrui\" — article 4.\n",
      "| Date | Événement |\n|---|---|\n| 1789 | États généraux |\n| 1792 | République |\n",
      "La vitesse moyenne s'écrit $v = \\frac{d}{t}$ et l'énergie $E = mc^2$.\n",
      "- Causes économiques\n- Causes sociales\n- Causes politiques\n\t\u00a0\n",
  };
  std::string text;
  // The last paragraph may run past `bytes`; the extra 256 hold it without a reallocation.
  text.reserve(bytes + 256);
  for (int i = 0; text.size() < bytes; ++i) {
    // `seed` picks the starting paragraph and must not be negative, as the remainder would be too.
    // Seed 4 starts with the maths line and reaches the heading at i = 2, giving "Chapitre 2",
    // then "Chapitre 8". Seeds 1 and 7 give identical text.
    std::string paragraph = kParagraphs[(i + seed) % 6];
    if (auto at = paragraph.find("{n}"); at != std::string::npos) paragraph.replace(at, 3, std::to_string(i));
    text += paragraph;
  }
  // Whole paragraphs are added, so no multi-byte character is cut; `bytes` of 0 gives an empty
  // string.
  return text;
}

}  // namespace quorvel::bench
