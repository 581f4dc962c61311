#pragma once
// What a message frame shows (its kind) and why it was opened (the reason that picks its title).
// The numbers travel through the claim context and the server replies, so they never change.

enum FRAMETYPE {
  FRAME_CRYTAL = 0,        // diamonds received
  FRAME_LOVEHEART = 1,     // hearts received
  FRAME_MINT = 2,          // mint received
  FRAME_ALLREWARD = 3,     // every mail's reward claimed at once
  FRAME_NOCRYTAL = 4,      // not enough diamonds
  FRAME_NOLOVEHEART = 5,   // not enough hearts
  FRAME_NOMINT = 6,        // not enough mint
  FRAME_BULLETUP = 7,      // bullet upgraded
  FRAME_NETFAIL = 9,       // connection failed: retry or leave
  FRAME_LOOKFORWARD = 10,  // a feature still to come
  FRAME_NONE = 12,         // opens no frame at all
  FRAME_BULLETBEST = 14,   // bullet already at its best grade
  FRAME_FIRSTKILL = 15,    // a monster beaten for the first time
  FRAME_TIPS = 16,         // a tip
  FRAME_SERVERMSG = 17,    // the server's own message
  FRAME_BUCHANG = 18,      // compensation reward list
  FRAME_ACTIVEMAIL = 19,   // reward list of an activity mail
  FRAME_WELFARE = 20,      // weekly benefit reward list
  FRAME_LOGINMAIL = 21,    // reward list of a login mail
};

enum REWARDTYPE {
  REWARD_TASK = 0,
  REWARD_ACHIEVE = 1,
  REWARD_UPLEVEL = 2,  // the level-up frame
  REWARD_SHARE = 3,    // first share
  REWARD_ACTIVITY = 4,
  REWARD_LOGIN = 5,
  REWARD_BUY = 6,      // a purchase
  REWARD_MONSTER = 7,  // a first kill
  REWARD_SHAREGIFT = 8,
};
