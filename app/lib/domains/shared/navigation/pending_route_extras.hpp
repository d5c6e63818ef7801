#pragma once

// What the routes of screens not built yet take as their extra. Each type
// is replaced by its subsystem's own when that screen lands.
namespace quorvel {

struct StudyPlanSelectSheetsArgs {};
struct StudyPlanNotificationArgs {};
struct StudyPlanGenerationArgs {};
struct ReviewSheetTopic {};
struct CreatorPack {};
struct CreatorProfile {};
struct CoachTaskGroup {};

}  // namespace quorvel
