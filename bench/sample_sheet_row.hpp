#pragma once

#include "app/lib/domains/shared/models/review_sheet.hpp"

namespace quorvel::bench {

// One sheet row as the backend gives it, every column filled; the benches
// set `id` and `content` per sheet.
inline Json sampleSheetRow() {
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

}  // namespace quorvel::bench
