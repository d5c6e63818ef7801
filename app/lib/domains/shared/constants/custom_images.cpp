/*
 * Turns one list of images into two things: an accessor function for each image and a table that
 * describes them all. The list is a macro that takes another macro and applies it to every row, so
 * accessors and table cannot drift apart in names, folders or order. An accessor joins its folder
 * and relative path through inImageFolder and hands out a reference to the stored result. The
 * table holds pointers to those same accessors, so code that walks it reads the very strings that
 * direct callers get. A new image needs a row in the list and a declaration in the class.
 */
#include "app/lib/domains/shared/constants/custom_images.hpp"

#include <array>
#include <string_view>

namespace quorvel {

namespace {

// Joins a bundle folder and a path below it into one owned string. For icons and "left-corner.svg"
// the result is "lib/domains/shared/assets/images/icons/left-corner.svg". Since the characters are
// copied, the relative view has to stay valid for the length of the call and no longer. Nothing
// checks that the file exists, so a misspelt row compiles and shows up when the asset is loaded.
std::string inImageFolder(AssetFolder folder, std::string_view relative) {
  // assetFolderPath gives a string_view, which does not convert to std::string implicitly, so the
  // string is constructed explicitly. This copy is also what makes the appends below possible, as
  // a view cannot grow.
  std::string path(assetFolderPath(folder));
  // Neither side brings a separator: the folder paths have no trailing slash and the rows of the
  // list have no leading one. A row that began with a slash would end up with two in a row.
  path += '/';
  // Appended as written, with any subfolders and the extension. The path is not derived from the
  // entry's name, and the two can differ: iconTabLeftCorner reads "left-corner.svg",
  // iconFolderFilled reads "folder_fill.svg" and iconClockPng reads "clock.webp". Renaming an
  // accessor therefore leaves its file alone, and renaming a file means editing the string in its
  // row.
  path += relative;
  return path;
}

}  // namespace

// (folder, entry, path relative to the folder), in the table's order.
#define QUORVEL_CUSTOM_IMAGES(X) \
  X(images, diamond, "diamond/diamond.webp") \
  X(images, emoteBad, "emote_bad/emote_bad.webp") \
  X(images, emoteGood, "emote_good/emote_good.webp") \
  X(images, emoteWrong, "emote_wrong/emote_wrong.webp") \
  X(images, illuCorrect, "illu_correct/illu_correct.webp") \
  X(images, illuImprove, "illu_improve/illu_improve.webp") \
  X(images, illuSimplify, "illu_simplify/illu_simplify.webp") \
  X(images, nerd, "nerd/nerd.webp") \
  X(images, notificationPopUpBell, "notification_pop_up_bell/notification_pop_up_bell.webp") \
  X(images, patternGradient, "pattern_gradient/pattern_gradient.webp") \
  X(images, playerIlluBkg, "player_illu_bkg/player_illu_bkg.webp") \
  X(images, playerMicro, "player_micro/player_micro.webp") \
  X(images, screwdriver, "screwdriver/screwdriver.webp") \
  X(images, sheetContentBlockquoteHeart, "sheet_content_blockquote_heart/sheet_content_blockquote_heart.webp") \
  X(images, sheetContentDesktopCta, "sheet_content_desktop_cta/sheet_content_desktop_cta.webp") \
  X(images, sheetContentInsertBlockquote, "sheet_content_insert_blockquote/sheet_content_insert_blockquote.webp") \
  X(images, sheetContentInsertCamera, "sheet_content_insert_camera/sheet_content_insert_camera.webp") \
  X(images, sheetContentInsertGallery, "sheet_content_insert_gallery/sheet_content_insert_gallery.webp") \
  X(images, sheetContentInsertQuote, "sheet_content_insert_quote/sheet_content_insert_quote.webp") \
  X(images, sheetCreationCamera, "sheet_creation_camera/sheet_creation_camera.webp") \
  X(images, sheetCreationPdf, "sheet_creation_pdf/sheet_creation_pdf.webp") \
  X(images, sheetCreationSparkles, "sheet_creation_sparkles/sheet_creation_sparkles.webp") \
  X(images, sheetCreationWrite, "sheet_creation_write/sheet_creation_write.webp") \
  X(images, write, "write/write.webp") \
  X(images, badgeMaintenance, "badge_maintenance/badge_maintenance.png") \
  X(images, badgeNew, "badge_new/badge_new.png") \
  X(images, folders, "folders/folders.png") \
  X(images, illuPomodoro, "illu_pomodoro/illu_pomodoro.png") \
  X(images, patternGradientFade, "pattern_gradient_fade/pattern_gradient_fade.png") \
  X(images, patternGrid, "pattern_grid/pattern_grid.png") \
  X(images, patternGridRadial, "pattern_grid_radial/pattern_grid_radial.png") \
  X(images, quizSheetCta, "quiz_sheet_cta/quiz_sheet_cta.png") \
  X(images, ratingPopUpStar, "rating_pop_up_star/rating_pop_up_star.png") \
  X(images, sheetContentInsertSeparatorDash, "sheet_content_insert_separator_dash/sheet_content_insert_separator_dash.png") \
  X(images, sheetContentInsertSeparatorGhostText, "sheet_content_insert_separator_ghost_text/sheet_content_insert_separator_ghost_text.png") \
  X(images, sheetContentInsertTable, "sheet_content_insert_table/sheet_content_insert_table.png") \
  X(images, whatsapp, "whatsapp/whatsapp.png") \
  X(images, coachOrvo, "coaches/normal/orvo/orvo.webp") \
  X(images, coachIlke, "coaches/normal/ilke/ilke.webp") \
  X(images, coachDasko, "coaches/normal/dasko/dasko.webp") \
  X(images, coachVelina, "coaches/normal/velina/velina.webp") \
  X(images, coachOrvoBadge, "coaches/badges/orvo/orvo.webp") \
  X(images, coachIlkeBadge, "coaches/badges/ilke/ilke.webp") \
  X(images, coachDaskoBadge, "coaches/badges/dasko/dasko.webp") \
  X(images, coachVelinaBadge, "coaches/badges/velina/velina.webp") \
  X(images, coachOrvoCircleGradient, "coaches/circle_gradient/orvo/orvo.webp") \
  X(images, coachIlkeCircleGradient, "coaches/circle_gradient/ilke/ilke.webp") \
  X(images, coachDaskoCircleGradient, "coaches/circle_gradient/dasko/dasko.webp") \
  X(images, coachVelinaCircleGradient, "coaches/circle_gradient/velina/velina.webp") \
  X(images, coachOrvoCircleMulticolor, "coaches/circle_multicolor/orvo/orvo.webp") \
  X(images, coachIlkeCircleMulticolor, "coaches/circle_multicolor/ilke/ilke.webp") \
  X(images, coachDaskoCircleMulticolor, "coaches/circle_multicolor/dasko/dasko.webp") \
  X(images, coachVelinaCircleMulticolor, "coaches/circle_multicolor/velina/velina.webp") \
  X(images, coachOrvoThinking, "coaches/thinking/orvo/orvo.webp") \
  X(images, coachIlkeThinking, "coaches/thinking/ilke/ilke.webp") \
  X(images, coachDaskoThinking, "coaches/thinking/dasko/dasko.webp") \
  X(images, coachVelinaThinking, "coaches/thinking/velina/velina.webp") \
  X(images, coachDaskoSad, "coaches/sad/dasko/dasko.webp") \
  X(images, coachFeatureImprove, "coach_features/improve/improve.webp") \
  X(images, coachFeatureMaths, "coach_features/maths/maths.webp") \
  X(images, coachFeatureTranslate, "coach_features/translate/translate.webp") \
  X(images, folderBkgLavanda, "folder_bkg/lavanda/lavanda.webp") \
  X(images, folderBkgCucumber, "folder_bkg/cucumber/cucumber.webp") \
  X(images, folderBkgMimosa, "folder_bkg/mimosa/mimosa.webp") \
  X(images, folderBkgEvian, "folder_bkg/evian/evian.webp") \
  X(images, folderBkgPinky, "folder_bkg/pinky/pinky.webp") \
  X(images, folderBkgMandarin, "folder_bkg/mandarin/mandarin.webp") \
  X(images, folderBkgLavandaDark, "folder_bkg/lavanda/lavanda_dark.webp") \
  X(images, folderBkgCucumberDark, "folder_bkg/cucumber/cucumber_dark.webp") \
  X(images, folderBkgMimosaDark, "folder_bkg/mimosa/mimosa_dark.webp") \
  X(images, folderBkgEvianDark, "folder_bkg/evian/evian_dark.webp") \
  X(images, folderBkgPinkyDark, "folder_bkg/pinky/pinky_dark.webp") \
  X(images, folderBkgMandarinDark, "folder_bkg/mandarin/mandarin_dark.webp") \
  X(images, sheetContentInsertBlockquoteDark, "sheet_content_insert_blockquote/sheet_content_insert_blockquote_dark.webp") \
  X(images, sheetContentInsertQuoteDark, "sheet_content_insert_quote/sheet_content_insert_quote_dark.webp") \
  X(images, sheetContentInsertSeparatorDashDark, "sheet_content_insert_separator_dash/sheet_content_insert_separator_dash_dark.png") \
  X(images, sheetContentInsertSeparatorGhostTextDark, "sheet_content_insert_separator_ghost_text/sheet_content_insert_separator_ghost_text_dark.png") \
  X(images, sheetContentInsertTableDark, "sheet_content_insert_table/sheet_content_insert_table_dark.png") \
  X(images, focusScreenTimeAuthBlock, "focus_screen_time_auth/icon_block.webp") \
  X(images, focusScreenTimeAuthDialog, "focus_screen_time_auth/screen_time_dialog_card.webp") \
  X(images, focusScreenTimeAuthInstagram, "focus_screen_time_auth/app_instagram.webp") \
  X(images, focusScreenTimeAuthSnapchat, "focus_screen_time_auth/app_snapchat.png") \
  X(images, focusScreenTimeAuthTiktok, "focus_screen_time_auth/app_tiktok.webp") \
  X(images, focusScreenTimeAuthPointingUp, "focus_screen_time_auth/pointing_up.webp") \
  X(images, homePcBannerQuorvelPc, "home_pc_banner/home_pc_banner_quorvel_pc.webp") \
  X(images, homeStudyPlanClipboardIllu, "home_study_plan_clipboard/home_study_plan_clipboard.webp") \
  X(images, notifPopupEN, "notif_popup/en/notif_popup.png") \
  X(images, notifPopupFR, "notif_popup/fr/notif_popup.png") \
  X(images, onboardingWelcomeOkHand, "onboarding/welcome_ok_hand.webp") \
  X(images, socialProofAvatarJorvan, "social_proof/avatars/jorvan.webp") \
  X(images, socialProofAvatarWelo, "social_proof/avatars/welo.webp") \
  X(images, socialProofAvatarMirel, "social_proof/avatars/mirel.webp") \
  X(images, socialProofStar3, "social_proof/star_3.png") \
  X(images, socialProofStores, "social_proof/stores.png") \
  X(images, splashScreenBrandingLogo, "splash_screen/branding_logo.png") \
  X(images, studyPlanNotificationPreviewAppIcon, "study_plan_notification_preview/study_plan_notification_preview_app_icon.webp") \
  X(images, studyPlanNotificationPreviewBell, "study_plan_notification_preview/study_plan_notification_preview_bell.webp") \
  X(icons, focusCreaturePlaceholder, "focus_creature_placeholder.svg") \
  X(icons, iconAcquired, "acquired.svg") \
  X(icons, iconAddFile, "add_file.svg") \
  X(icons, iconAddSheet, "add_sheet.svg") \
  X(icons, iconAlignLeft, "align_left.svg") \
  X(icons, iconApple, "apple.svg") \
  X(icons, iconArrow, "arrow.svg") \
  X(icons, iconArrowBack, "arrow_back.svg") \
  X(icons, iconArrowLeft, "arrow_left.svg") \
  X(icons, iconArrowRight, "arrow_right.svg") \
  X(icons, iconBackward, "backward.svg") \
  X(icons, iconBadgeBkg, "badge_bkg.svg") \
  X(icons, iconBigStar, "big_star.svg") \
  X(icons, iconBlocView, "bloc_view.svg") \
  X(icons, iconBook, "book.svg") \
  X(icons, iconBug, "bug.svg") \
  X(icons, iconChat, "chat.svg") \
  X(icons, iconChatFill, "chat_fill.svg") \
  X(icons, iconCheck, "check.svg") \
  X(icons, iconCheckRounded, "check_rounded.svg") \
  X(icons, iconCheckbox, "checkbox.svg") \
  X(icons, iconChevronDown, "chevron_down.svg") \
  X(icons, iconChevronLeft, "chevron_left.svg") \
  X(icons, iconChevronRight, "chevron_right.svg") \
  X(icons, iconClock, "clock.svg") \
  X(icons, iconClose, "close.svg") \
  X(icons, iconCompanyInstagram, "company_instagram.svg") \
  X(icons, iconCompanyTiktok, "company_tiktok.svg") \
  X(icons, iconCopy, "copy.svg") \
  X(icons, iconCreatorVerifiedCheck, "creator_verified_check.svg") \
  X(icons, iconDashLine, "dash_line.svg") \
  X(icons, iconDeleteFiles, "delete_files.svg") \
  X(icons, iconDoodleLeft, "doodle_left.svg") \
  X(icons, iconDoodleRight, "doodle_right.svg") \
  X(icons, iconDownloadTray, "download_tray.svg") \
  X(icons, iconDrag, "drag.svg") \
  X(icons, iconEditContained, "edit_contained.svg") \
  X(icons, iconEmphasize, "emphasize.svg") \
  X(icons, iconEye, "eye.svg") \
  X(icons, iconEyeOff, "eye_off.svg") \
  X(icons, iconFileDownload, "file_download.svg") \
  X(icons, iconFilters, "filters.svg") \
  X(icons, iconFlash, "flash.svg") \
  X(icons, iconFocusHourglass, "focus_hourglass.svg") \
  X(icons, iconFocusPomodoro, "focus_pomodoro.svg") \
  X(icons, iconFocusStopwatch, "focus_stopwatch.svg") \
  X(icons, iconFolder, "folder.svg") \
  X(icons, iconForward, "forward.svg") \
  X(icons, iconGoogle, "google.svg") \
  X(icons, iconGrab, "grab.svg") \
  X(icons, iconHandDrawnDash, "hand_drawn_dash.svg") \
  X(icons, iconHistorical, "historical.svg") \
  X(icons, iconHomePcBannerCtaQr, "home_pc_banner_cta_qr.svg") \
  X(icons, iconIdea, "idea.svg") \
  X(icons, iconImage, "image.svg") \
  X(icons, iconImportNew, "import_new.svg") \
  X(icons, iconInfo, "info.svg") \
  X(icons, iconKeyboard, "keyboard.svg") \
  X(icons, iconList, "list.svg") \
  X(icons, iconListView, "list_view.svg") \
  X(icons, iconLocker, "locker.svg") \
  X(icons, iconMagic, "magic.svg") \
  X(icons, iconMail, "mail.svg") \
  X(icons, iconMenuHorizontal, "menu_horizontal.svg") \
  X(icons, iconMicro, "micro.svg") \
  X(icons, iconOpenQuestions, "open_questions.svg") \
  X(icons, iconPackSheets, "pack_sheets.svg") \
  X(icons, iconPause, "pause.svg") \
  X(icons, iconPdf, "pdf.svg") \
  X(icons, iconPj, "pj.svg") \
  X(icons, iconPlayer, "player.svg") \
  X(icons, iconPlus, "plus.svg") \
  X(icons, iconPolygonLeft, "polygon_left.svg") \
  X(icons, iconPolygonUp, "polygon_up.svg") \
  X(icons, iconPremiumStar, "premium_star.svg") \
  X(icons, iconProfileMissing, "profile_missing.svg") \
  X(icons, iconProfileSecurity, "profile_security.svg") \
  X(icons, iconQcm, "qcm.svg") \
  X(icons, iconRecord, "record.svg") \
  X(icons, iconRestart, "restart.svg") \
  X(icons, iconScan, "scan.svg") \
  X(icons, iconSearch, "search.svg") \
  X(icons, iconSend, "send.svg") \
  X(icons, iconSetting, "setting.svg") \
  X(icons, iconShapeCorner, "shape_corner.svg") \
  X(icons, iconShare, "share.svg") \
  X(icons, iconSheet, "sheet.svg") \
  X(icons, iconShieldCheck, "shield_check.svg") \
  X(icons, iconStar, "star.svg") \
  X(icons, iconStarFull, "star_full.svg") \
  X(icons, iconStudyPlanNotificationAlarm, "study_plan_notification_alarm.svg") \
  X(icons, iconStudyPlanTaskCheck, "study_plan_task_check.svg") \
  X(icons, iconSwitch, "switch.svg") \
  X(icons, iconTextStyle, "text_style.svg") \
  X(icons, iconThumbDown, "thumb_down.svg") \
  X(icons, iconThumbUp, "thumb_up.svg") \
  X(icons, iconTitle, "title.svg") \
  X(icons, iconTopFolder, "top_folder.svg") \
  X(icons, iconTrash, "trash.svg") \
  X(icons, iconUnderline, "underline.svg") \
  X(icons, iconUserGroup, "user_group.svg") \
  X(icons, iconWarning, "warning.svg") \
  X(icons, iconWaveform, "waveform.svg") \
  X(icons, iconWhy, "why.svg") \
  X(icons, iconWrite, "write.svg") \
  X(icons, sheetContentEditionCraftClose, "sheet_content_edition_craft_close.svg") \
  X(icons, sheetContentInsertChapterArrow, "sheet_content_insert_chapter_arrow.svg") \
  X(icons, studyPlanMasteredBadgeCheck, "study_plan_mastered_badge_check.svg") \
  X(icons, studyPlanMasteredBadgeCircle, "study_plan_mastered_badge_circle.svg") \
  X(icons, studyPlanMasteredBadgeFlower, "study_plan_mastered_badge_flower.svg") \
  X(icons, iconHandDrawnBullet, "hand_drawn_bullet.png") \
  X(icons, iconCalendar07, "calendar_07.svg") \
  X(icons, iconClockPng, "clock.webp") \
  X(icons, iconDoodleTopLeft, "doodle_topleft.svg") \
  X(icons, iconFolderFilled, "folder_fill.svg") \
  X(icons, iconTabLeftCorner, "left-corner.svg") \
  X(icons, iconTabRightCorner, "right-corner.svg") \
  X(animations, animationClapHands, "clap_hands.webp") \
  X(animations, animationFire, "fire.webp") \
  X(animations, animationHeartHands, "heart_hands.webp") \
  X(animations, animationIndexUp, "index_up.webp") \
  X(animations, animationOkHand, "ok_hand.webp") \
  X(animations, animationPushingHand, "pushing_hand.webp") \
  X(animations, animationThumbsDown, "thumbs_down.webp") \
  X(animations, animationThumbsUp, "thumbs_up.webp") \
  X(animations, animationVictoryHand, "victory_hand.webp") \
  X(animations, animationWavingHand, "waving_hand.webp") \
  X(animations, animationWritingHand, "writing_hand.webp") \
  X(animations, backhandIndexPointingDown, "backhand_index_pointing_down.webp") \
  X(animations, backhandIndexUpMediumLight, "backhand_index_up_medium_light.webp") \
  X(animations, oncomingFist, "oncoming_fist.webp") \
  X(animations, animationConfettis, "confettis.json") \
  X(animations, animationScroll, "scroll.json") \
  X(animations, animationQrCode, "qrcode.json") \
  X(animations, animationTrainingOnboarding1, "training-onboarding-1.json") \
  X(animations, animationTrainingOnboarding2, "training-onboarding-2.json") \
  X(animations, animationTrainingOnboarding3, "training-onboarding-3.json") \
  X(gifs, crossGif, "cross.gif") \
  X(gifs, flashGif, "flash.webp") \
  X(gifs, microGif, "micro.webp")

// A function-local static per entry: built on the first read, then kept.
#define QUORVEL_DEFINE_IMAGE(folder, name, relative)                                \
  const std::string& CustomImages::name() {                                       \
    static const std::string path = inImageFolder(AssetFolder::folder, relative); \
    return path;                                                                  \
  }
// Expands to one function definition per row, which is why no semicolon follows. The row for
// diamond becomes CustomImages::diamond(), whose static holds
// "lib/domains/shared/assets/images/diamond/diamond.webp". The names must be unique and declared
// in the class, or the expansion does not compile. The language runs each static's initialisation
// once even when several threads make the first call together, and if building the string throws,
// the next call tries again. Callers may keep the returned reference, since the string lives until
// the statics are destroyed at exit.
QUORVEL_CUSTOM_IMAGES(QUORVEL_DEFINE_IMAGE)
#undef QUORVEL_DEFINE_IMAGE

std::span<const AssetEntry> CustomImages::entries() {
// Makes one table row from a list row. The # turns the entry's name into a string literal, so
// crossGif is listed as "crossGif", exactly as the accessor is spelled. The folder word becomes an
// enumerator of AssetFolder, so a row naming any other folder does not compile. The relative path
// is left out on purpose: the row stores the accessor's address, a plain function pointer because
// the accessor is static, and the path comes from calling it. The comma at the end separates the
// rows, and the one after the last row is allowed in a braced list.
#define QUORVEL_IMAGE_ROW(folder, name, relative) AssetEntry{#name, AssetFolder::folder, &CustomImages::name},
  // The element type and the length are deduced from the rows, so there is no count to update when
  // the list changes; the deduction needs at least one row. The table can be constexpr because it
  // holds literals, enumerators and function addresses, and no std::string. Walking it for names
  // or folders therefore builds no path; a path is built when a row's path() is called for the
  // first time. The order is that of the list, with diamond first and microGif last, and the rows
  // run through images, icons, animations and gifs in turn. No row uses the videos folder.
  static constexpr std::array kEntries{QUORVEL_CUSTOM_IMAGES(QUORVEL_IMAGE_ROW)};
#undef QUORVEL_IMAGE_ROW
  // Converts the array to a span, which is a pointer and a length without a copy of the rows. That
  // is why the table has to be static: a span over an ordinary local array would dangle as soon as
  // this function returned. The elements are const, so callers can read the rows but not change
  // them, and each call gives a view of the same table.
  return kEntries;
}

#undef QUORVEL_CUSTOM_IMAGES

}  // namespace quorvel
