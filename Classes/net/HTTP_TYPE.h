#pragma once
// The numbered server requests. The server answers each with a reply whose head is a number of
// the same list (the pet requests 13 and 21 come back as head 12, the deploy request 22 as 13),
// so the numbers never change.
enum HTTP_TYPE : int {
  HTTP_LOGIN = 0,             // "/logic/login.php"
  HTTP_BUYPROP = 1,           // "/logic/buyProp.php"
  HTTP_GETREWARD = 2,         // "/logic/getReward.php"
  HTTP_GIFTMESSAGE = 4,       // "/logic/getGiftMessage.php"
  HTTP_RANK = 5,              // "/logic/getRank.php"
  HTTP_EDITNAME = 6,          // "/logic/editName.php"
  HTTP_RECHARGEINFO = 7,      // "/logic/rechargeInfo.php"
  HTTP_SENDGIFT = 9,          // "/logic/sendGift.php"
  HTTP_COORDINATE = 10,       // "/logic/updateCoordinate.php"
  HTTP_PETBUYFAMILY = 12,     // reply head only: buy, upgrade or site opened
  HTTP_BUYPETINFO = 13,       // "/logic/buyPetInfo.php" (buy, upgrade); as a reply head: pet placed
  HTTP_ENDGAME = 14,          // "/logic/endGame.php"
  HTTP_STARTGAME = 15,        // "/logic/startGame.php"
  HTTP_THEWREPLAY = 16,       // "/logic/thewReplay.php"
  HTTP_TURNTABLE = 17,        // "/logic/turnTable.php"
  HTTP_SCOREMULTIPLIER = 20,  // "/logic/scoreMultiplier.php"
  HTTP_OPENPOINT = 21,        // "/logic/buyPetInfo.php" with type=3
  HTTP_PETJOIN = 22,          // "/logic/petJoin.php"
};

// A reply head that is handled as the end of a round, like 14.
inline constexpr int HTTP_ENDGAME_ALT = 3;
// The reply head of a deploy request.
inline constexpr int HTTP_PETPLACED = 13;
