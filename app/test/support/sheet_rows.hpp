/*
 * Supplies one fully filled sheet row for tests that read and write sheets as JSON. `sheetRow` is
 * the row as read, and `writtenSheetRow` derives the expected output from it, so a change to the
 * first carries over to the second. Both return a new value on each call, which callers may edit
 * freely.
 */
#pragma once

#include <string>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"

namespace quorvel::testing {

// A complete `review_sheets` row in the form the models write it (keys in
// their order, dates already in the written form), plus a joined author.
inline Json sheetRow() {
  // In the raw string the "\n" of the content reaches the JSON parser as an escape, which turns it
  // into a line break. The row mixes forms on purpose of coverage: card m2 has no "type" where m1
  // has one, the second answer has a null id, and `created_at` has microseconds with an offset
  // while other dates end in Z. Keep these when editing, as a value that is null and a key that is
  // absent are different input.
  return Json::parse(R"({
    "id": 42,
    "folder_id": 7,
    "source": 4,
    "category": "Histoire",
    "name": "La Révolution française",
    "created_at": "2025-03-01T10:00:00.123456+00:00",
    "updated_at": "2025-03-02T08:30:00.500Z",
    "status": {"content": 3, "metadata": 3, "training": 1, "memo_cards": 0},
    "status_generation_times": {"content": {"started_at": "2025-03-01T10:00:01Z", "suspect_at": "2025-03-01T10:05:01Z"},
                                "quizzes": {"q1": {"started_at": "2025-03-01T10:01:00Z"}}},
    "metadata": {"content_type": "markdown"},
    "podcast_path": "podcasts/42.mp3",
    "voice_recorder_path": null,
    "coach_conversation_id": "c-9",
    "creation_config": {"target_lang": "fr", "size": "medium", "extra": [1, 2]},
    "memo_cards": [{"id": "g1", "name": "Dates", "cards": [
        {"id": "m1", "question": "1789 ?", "answer": "Prise de la Bastille", "type": "date"},
        {"id": "m2", "question": "Tiers état", "answer": "Le peuple"}]}],
    "quizzes": [{"id": "q1", "type": 1, "items": [
        {"id": "i1", "question": "Quand ?", "more_infos": null, "learning_status": 2,
         "answers": [{"id": "a1", "text": "1789", "is_correct": true}, {"id": null, "text": "1815", "is_correct": false}]}],
        "items_count": 10, "creation_status": 3, "fail_code": null, "creation_action": 1,
        "updated_at": "2025-03-01T10:02:00.000Z", "success_sheet_shown": true}],
    "content": "## Chapitre 1\nLe 14 juillet…",
    "category_order": 3,
    "last_opened_at": "2025-03-03T18:00:00.000Z",
    "school_study_level": "secondary2",
    "school_class": "second",
    "img_source_path": ["img/a-img.jpeg"],
    "file_source_path": ["files/b-file.pdf"],
    "user_image_paths": [],
    "topic_id": 12,
    "is_public": true,
    "community_saves_count": 0,
    "author": {"first_name": "Alix", "last_name": "Martin"}
  })");
}

// The same row without the author object: what toJson gives back.
inline Json writtenSheetRow() {
  // Works on its own copy, so the author is still there in the next `sheetRow()`.
  Json row = sheetRow();
  row.erase("author");
  return row;
}

}  // namespace quorvel::testing
