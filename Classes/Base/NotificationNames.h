#pragma once
// Every name screens, dialogs, the server layer and the Java callbacks post to each other. The
// texts are compared exactly (case included), so nobody writes them by hand: use these.
//
// Payloads: an integer for the shielding names, "mainscene_setvisual", "sendspendforgame" and
// "guid_selectpro"; a text for all the others (often ignored; where it means something it says so).
//
// Shielding: whoever opens a modal layer posts its level's name with 0 before adding it, and
// whatever closes it posts the same name with 1. An observer turns its own touch targets off for
// 0 and on for any other value.
#include "eng/NotificationCenter.h"

namespace Notify {

// --- shielding, one name per level of nesting ----------------------------------------------
inline constexpr const char* kMainLayerShielded = "mainLayerShielded";        // the scene's main layer
inline constexpr const char* kPetLayerShielded = "petLayerShielded";          // the pet shop under a pet dialog
inline constexpr const char* kPetInfoShielded = "petInfoShielded";            // the pet information dialog
inline constexpr const char* kPetPointOpenShielded = "petPointOpenShielded";  // the pet-site opening dialog

// --- refreshes after the server changed something ------------------------------------------
inline constexpr const char* kShopFreshdata = "shop_freshdata";                  // mint or diamonds changed
inline constexpr const char* kAcountFreshdata = "acount_freshdata";              // settlement buttons
inline constexpr const char* kAchieveFreshdata = "achieve_freshdata";            // achievement page
inline constexpr const char* kBenefitFresh = "benefitFresh";                     // weekly benefits
inline constexpr const char* kEmailFresh = "emailFresh";                         // mail table
inline constexpr const char* kEmailNewBegin = "email_new_begin";                 // main board badges
inline constexpr const char* kEmailNewRead = "email_new_read";                   // ready board mail badge
inline constexpr const char* kRankFresh = "rankFresh";                           // ranking list
inline constexpr const char* kFreshannoument = "freshannoument";                 // text: announcement picture path
inline constexpr const char* kFreshBulletInfo = "fresh_bulletInfo";              // bullet grade and attack
inline constexpr const char* kFreshbulletinfoBypet = "freshbulletinfo_bypet";    // attack with pet bonuses
inline constexpr const char* kReadyProposTotalSpend = "ready_propostotalspend";  // text: decimal total

// --- the round and the main menu ------------------------------------------------------------
inline constexpr const char* kStartGame = "startGame";
inline constexpr const char* kSendSpendForGame = "sendspendforgame";  // integer 0
inline constexpr const char* kShowReadyBoard = "showReadyBoard";
inline constexpr const char* kShowPetHourse = "showpethourse";
inline constexpr const char* kShowTask = "showtask";
inline constexpr const char* kShowBenefits = "showbenefits";
inline constexpr const char* kShowAchievement = "showachievement";
inline constexpr const char* kMainSceneSetVisual = "mainscene_setvisual";  // integer: 0 hide, 1 show
inline constexpr const char* kGotoMainScene = "gotoMainScene";

// --- the nickname editor --------------------------------------------------------------------
inline constexpr const char* kAlterNameFail = "alternamefail";  // text: the message
inline constexpr const char* kInputStr = "input_str";           // text: what was typed

// --- callbacks of the Java part ---------------------------------------------------------------
inline constexpr const char* kSendHttpLoading = "sendhttp_loading";  // text: three fields, '$'
inline constexpr const char* kLoginFail = "login_fail";
inline constexpr const char* kSendHttpRechargeSucc = "sendhttp_rechargeSucc";  // text: openid/order/product
inline constexpr const char* kSendHttpRechargeFail = "sendhttp_rechargeFail";
inline constexpr const char* kSendHttpRetan = "sendhttp_retan";
inline constexpr const char* kSendHttpShareSucc = "sendhttp_shareSucc";    // achievement share
inline constexpr const char* kSendHttpShareSucc1 = "sendhttp_shareSucc1";  // settlement share

// --- the tutorial's steps ---------------------------------------------------------------------
inline constexpr const char* kGuidSelectPro = "guid_selectpro";  // integer: the prop cell 0, 1 or 2
inline constexpr const char* kGuidGotoRead = "guid_gotoread";
inline constexpr const char* kGuidGotoOption = "guid_gotooption";
inline constexpr const char* kGuidGotoQDA = "guid_gotoQDA";
inline constexpr const char* kGuidBackMainScene = "guid_backmainscene";
inline constexpr const char* kGuidUpBullet = "guid_upbullet";
inline constexpr const char* kGuidGameStart = "guid_gameSTART";
inline constexpr const char* kGuidBackOption = "guid_backoption";

// The shielding convention's reading of a payload: true (touch on) unless it is the integer 0.
// A text or an empty payload counts as "not 0": a stray post never leaves a screen dead.
inline bool shieldFlag(const eng::NotificationPayload& payload) { return payload.asInt(1) != 0; }

}  // namespace Notify
