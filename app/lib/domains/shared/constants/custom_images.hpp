/*
 * Gives screens the bundle path of a picture, icon or animation through static functions that take
 * no arguments and return a `const std::string&`, so a misspelt asset name fails to compile
 * instead of failing at run time. The class holds no object state, and the functions can be called
 * in any order. `entries()` offers the accessors as data, a span of `AssetEntry`, for code that
 * walks the whole set instead of asking for one asset. Renaming an accessor or changing its
 * signature therefore concerns its row in that table as well as the screens that call it.
 */
#pragma once

#include <span>
#include <string>

#include "app/lib/domains/shared/constants/asset_entry.hpp"

namespace quorvel {

// The paths of the app's pictures, icons and animations inside the asset
// bundle, so that no screen spells one. Each path is built on its first read
// and the same text is returned for the life of the process. The files are
// staged by scripts/stage_assets.py from assets/asset_sources.json.
class CustomImages {
 public:
  // The functions are called on the class itself, as in `CustomImages::diamond()`. Because a
  // constructor is declared, C++20 does not treat the class as an aggregate, so `CustomImages{}`
  // is rejected as well as `CustomImages images;`.
  CustomImages() = delete;

  // Pictures (lib/domains/shared/assets/images).
  static const std::string& diamond();
  static const std::string& emoteBad();
  static const std::string& emoteGood();
  static const std::string& emoteWrong();
  static const std::string& illuCorrect();
  static const std::string& illuImprove();
  static const std::string& illuSimplify();
  static const std::string& nerd();
  // Related names are spelled three ways: `notificationPopUpBell` here, `notifPopupEN` and
  // `notifPopupFR` for the language pair, and `studyPlanNotificationPreviewBell` for another bell.
  // A search for one spelling misses the others.
  static const std::string& notificationPopUpBell();
  static const std::string& patternGradient();
  static const std::string& playerIlluBkg();
  static const std::string& playerMicro();
  static const std::string& screwdriver();
  static const std::string& sheetContentBlockquoteHeart();
  static const std::string& sheetContentDesktopCta();
  // The `sheetContentInsert` pictures stand in two places: blockquote, camera, gallery and quote
  // here, the two separators and the table further down, after `ratingPopUpStar`.
  static const std::string& sheetContentInsertBlockquote();
  static const std::string& sheetContentInsertCamera();
  static const std::string& sheetContentInsertGallery();
  static const std::string& sheetContentInsertQuote();
  static const std::string& sheetCreationCamera();
  static const std::string& sheetCreationPdf();
  static const std::string& sheetCreationSparkles();
  static const std::string& sheetCreationWrite();
  static const std::string& write();
  // Alphabetical order starts again here, so a name may be in either run: `patternGradient` is
  // above, `patternGradientFade` below.
  static const std::string& badgeMaintenance();
  static const std::string& badgeNew();
  static const std::string& folders();
  static const std::string& illuPomodoro();
  static const std::string& patternGradientFade();
  static const std::string& patternGrid();
  static const std::string& patternGridRadial();
  static const std::string& quizSheetCta();
  static const std::string& ratingPopUpStar();
  static const std::string& sheetContentInsertSeparatorDash();
  static const std::string& sheetContentInsertSeparatorGhostText();
  static const std::string& sheetContentInsertTable();
  static const std::string& whatsapp();
  // Each of the four coaches has five pictures: plain, `Badge`, `CircleGradient`,
  // `CircleMulticolor` and `Thinking`, which makes 20 functions, in the order Orvo, Ilke, Dasko,
  // Velina within each variant. The coach is part of the function name, so code that holds a
  // `Coach` value has to map it to a function itself. A fifth coach would need five new functions
  // and a new case in each such mapping.
  static const std::string& coachOrvo();
  static const std::string& coachIlke();
  static const std::string& coachDasko();
  static const std::string& coachVelina();
  static const std::string& coachOrvoBadge();
  static const std::string& coachIlkeBadge();
  static const std::string& coachDaskoBadge();
  static const std::string& coachVelinaBadge();
  static const std::string& coachOrvoCircleGradient();
  static const std::string& coachIlkeCircleGradient();
  static const std::string& coachDaskoCircleGradient();
  static const std::string& coachVelinaCircleGradient();
  static const std::string& coachOrvoCircleMulticolor();
  static const std::string& coachIlkeCircleMulticolor();
  static const std::string& coachDaskoCircleMulticolor();
  static const std::string& coachVelinaCircleMulticolor();
  static const std::string& coachOrvoThinking();
  static const std::string& coachIlkeThinking();
  static const std::string& coachDaskoThinking();
  static const std::string& coachVelinaThinking();
  // Dasko alone has a `Sad` picture, so this variant cannot be chosen per coach the way the five
  // above can.
  static const std::string& coachDaskoSad();
  // In these three names a feature, not a coach, follows `coachFeature`, so the result does not
  // depend on which coach is selected.
  static const std::string& coachFeatureImprove();
  static const std::string& coachFeatureMaths();
  static const std::string& coachFeatureTranslate();
  // Six folder colours, each with a `Dark` twin below in the same order. The functions take no
  // theme or context, so the caller picks the twin: a mimosa folder uses `folderBkgMimosa` or
  // `folderBkgMimosaDark`. A seventh colour needs both functions, or one theme has no background
  // for it.
  static const std::string& folderBkgLavanda();
  static const std::string& folderBkgCucumber();
  static const std::string& folderBkgMimosa();
  static const std::string& folderBkgEvian();
  static const std::string& folderBkgPinky();
  static const std::string& folderBkgMandarin();
  static const std::string& folderBkgLavandaDark();
  static const std::string& folderBkgCucumberDark();
  static const std::string& folderBkgMimosaDark();
  static const std::string& folderBkgEvianDark();
  static const std::string& folderBkgPinkyDark();
  static const std::string& folderBkgMandarinDark();
  // Five of the seven `sheetContentInsert` pictures have a `Dark` twin. `sheetContentInsertCamera`
  // and `sheetContentInsertGallery` have none, so code that switches by theme must keep using the
  // single version for those two.
  static const std::string& sheetContentInsertBlockquoteDark();
  static const std::string& sheetContentInsertQuoteDark();
  static const std::string& sheetContentInsertSeparatorDashDark();
  static const std::string& sheetContentInsertSeparatorGhostTextDark();
  static const std::string& sheetContentInsertTableDark();
  static const std::string& focusScreenTimeAuthBlock();
  static const std::string& focusScreenTimeAuthDialog();
  static const std::string& focusScreenTimeAuthInstagram();
  static const std::string& focusScreenTimeAuthSnapchat();
  static const std::string& focusScreenTimeAuthTiktok();
  static const std::string& focusScreenTimeAuthPointingUp();
  static const std::string& homePcBannerQuorvelPc();
  static const std::string& homeStudyPlanClipboardIllu();
  // The language is fixed by the function name, with English and French as the only choices and no
  // default. A caller running in another language has to settle on one of the two itself.
  static const std::string& notifPopupEN();
  static const std::string& notifPopupFR();
  static const std::string& onboardingWelcomeOkHand();
  static const std::string& socialProofAvatarJorvan();
  static const std::string& socialProofAvatarWelo();
  static const std::string& socialProofAvatarMirel();
  static const std::string& socialProofStar3();
  static const std::string& socialProofStores();
  static const std::string& splashScreenBrandingLogo();
  static const std::string& studyPlanNotificationPreviewAppIcon();
  static const std::string& studyPlanNotificationPreviewBell();

  // Icons (images/icons).
  static const std::string& focusCreaturePlaceholder();
  static const std::string& iconAcquired();
  static const std::string& iconAddFile();
  static const std::string& iconAddSheet();
  static const std::string& iconAlignLeft();
  static const std::string& iconApple();
  static const std::string& iconArrow();
  static const std::string& iconArrowBack();
  static const std::string& iconArrowLeft();
  static const std::string& iconArrowRight();
  static const std::string& iconBackward();
  static const std::string& iconBadgeBkg();
  static const std::string& iconBigStar();
  static const std::string& iconBlocView();
  static const std::string& iconBook();
  static const std::string& iconBug();
  static const std::string& iconChat();
  static const std::string& iconChatFill();
  static const std::string& iconCheck();
  static const std::string& iconCheckRounded();
  static const std::string& iconCheckbox();
  static const std::string& iconChevronDown();
  static const std::string& iconChevronLeft();
  static const std::string& iconChevronRight();
  static const std::string& iconClock();
  static const std::string& iconClose();
  static const std::string& iconCompanyInstagram();
  static const std::string& iconCompanyTiktok();
  static const std::string& iconCopy();
  static const std::string& iconCreatorVerifiedCheck();
  static const std::string& iconDashLine();
  static const std::string& iconDeleteFiles();
  static const std::string& iconDoodleLeft();
  static const std::string& iconDoodleRight();
  static const std::string& iconDownloadTray();
  static const std::string& iconDrag();
  static const std::string& iconEditContained();
  static const std::string& iconEmphasize();
  static const std::string& iconEye();
  static const std::string& iconEyeOff();
  static const std::string& iconFileDownload();
  static const std::string& iconFilters();
  static const std::string& iconFlash();
  static const std::string& iconFocusHourglass();
  static const std::string& iconFocusPomodoro();
  static const std::string& iconFocusStopwatch();
  static const std::string& iconFolder();
  static const std::string& iconForward();
  static const std::string& iconGoogle();
  static const std::string& iconGrab();
  static const std::string& iconHandDrawnDash();
  static const std::string& iconHistorical();
  static const std::string& iconHomePcBannerCtaQr();
  static const std::string& iconIdea();
  static const std::string& iconImage();
  static const std::string& iconImportNew();
  static const std::string& iconInfo();
  static const std::string& iconKeyboard();
  static const std::string& iconList();
  static const std::string& iconListView();
  static const std::string& iconLocker();
  static const std::string& iconMagic();
  static const std::string& iconMail();
  static const std::string& iconMenuHorizontal();
  static const std::string& iconMicro();
  static const std::string& iconOpenQuestions();
  static const std::string& iconPackSheets();
  static const std::string& iconPause();
  static const std::string& iconPdf();
  static const std::string& iconPj();
  static const std::string& iconPlayer();
  static const std::string& iconPlus();
  static const std::string& iconPolygonLeft();
  static const std::string& iconPolygonUp();
  static const std::string& iconPremiumStar();
  static const std::string& iconProfileMissing();
  static const std::string& iconProfileSecurity();
  static const std::string& iconQcm();
  static const std::string& iconRecord();
  static const std::string& iconRestart();
  static const std::string& iconScan();
  static const std::string& iconSearch();
  static const std::string& iconSend();
  static const std::string& iconSetting();
  static const std::string& iconShapeCorner();
  static const std::string& iconShare();
  static const std::string& iconSheet();
  static const std::string& iconShieldCheck();
  // Star accessors are scattered: `iconStar`, `iconStarFull`, `iconBigStar` and `iconPremiumStar`
  // among the icons, `ratingPopUpStar` and `socialProofStar3` among the pictures. Check which one
  // a screen calls before replacing a star file.
  static const std::string& iconStar();
  static const std::string& iconStarFull();
  static const std::string& iconStudyPlanNotificationAlarm();
  static const std::string& iconStudyPlanTaskCheck();
  static const std::string& iconSwitch();
  static const std::string& iconTextStyle();
  static const std::string& iconThumbDown();
  static const std::string& iconThumbUp();
  static const std::string& iconTitle();
  static const std::string& iconTopFolder();
  static const std::string& iconTrash();
  static const std::string& iconUnderline();
  static const std::string& iconUserGroup();
  static const std::string& iconWarning();
  static const std::string& iconWaveform();
  static const std::string& iconWhy();
  static const std::string& iconWrite();
  // The five accessors from here to `studyPlanMasteredBadgeFlower` belong to the icons although
  // they lack the `icon` prefix, as does `focusCreaturePlaceholder` at the head of the group. The
  // group, not the prefix, tells what kind of asset it is.
  static const std::string& sheetContentEditionCraftClose();
  static const std::string& sheetContentInsertChapterArrow();
  static const std::string& studyPlanMasteredBadgeCheck();
  static const std::string& studyPlanMasteredBadgeCircle();
  static const std::string& studyPlanMasteredBadgeFlower();
  // These last icons stand outside the alphabetical run that ends at `iconWrite`;
  // `iconHandDrawnBullet`, for one, is far from `iconHandDrawnDash`.
  static const std::string& iconHandDrawnBullet();
  static const std::string& iconCalendar07();
  // Needs a name of its own beside `iconClock`, because C++ cannot overload two functions that
  // both take no parameters.
  static const std::string& iconClockPng();
  static const std::string& iconDoodleTopLeft();
  static const std::string& iconFolderFilled();
  static const std::string& iconTabLeftCorner();
  static const std::string& iconTabRightCorner();

  // Animations (lib/domains/shared/assets/animations).
  static const std::string& animationClapHands();
  static const std::string& animationFire();
  static const std::string& animationHeartHands();
  static const std::string& animationIndexUp();
  static const std::string& animationOkHand();
  static const std::string& animationPushingHand();
  static const std::string& animationThumbsDown();
  static const std::string& animationThumbsUp();
  static const std::string& animationVictoryHand();
  static const std::string& animationWavingHand();
  static const std::string& animationWritingHand();
  // This accessor and the next two are animations without the `animation` prefix, so a search for
  // that prefix does not find them.
  static const std::string& backhandIndexPointingDown();
  static const std::string& backhandIndexUpMediumLight();
  static const std::string& oncomingFist();
  static const std::string& animationConfettis();
  static const std::string& animationScroll();
  static const std::string& animationQrCode();
  // The three onboarding animations are numbered from 1, and no function takes the number. A
  // screen with a zero-based page index has to map it: page 0 to `animationTrainingOnboarding1`,
  // page 2 to `animationTrainingOnboarding3`.
  static const std::string& animationTrainingOnboarding1();
  static const std::string& animationTrainingOnboarding2();
  static const std::string& animationTrainingOnboarding3();

  // GIF-style animations (images/gifs); flashGif and microGif are WebP files.
  static const std::string& crossGif();
  // The `Gif` suffix does not give the file format, so code that picks a decoder has to go by the
  // returned path, not by the accessor's name.
  static const std::string& flashGif();
  // Not to be confused with `playerMicro` among the pictures or `iconMicro` among the icons.
  static const std::string& microGif();
  // Every entry, in table order.
  static std::span<const AssetEntry> entries();
};

}  // namespace quorvel
