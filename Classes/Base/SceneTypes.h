#pragma once
// The numbered scenes and the tags of the overlays on the running scene: shared by the frame that
// opens them and by the server layer, which finds them on the scene a reply arrives on.

enum SCENE { SCENE_LOGO = 0, SCENE_LOADING = 1, SCENE_MAINMENU = 2, SCENE_GAME = 3 };

// Tags of the overlays on the running scene.
enum OVERLAYTAG {
  TAG_CRYTALSHOP = 10,
  TAG_LOVEHEARTSHOP = 11,
  TAG_MINTSHOP = 12,
  TAG_OPTION = 13,
  TAG_EMAILBOX = 14,
  TAG_WAITING = 15,
  TAG_FRAME = 16,
  TAG_MODIFYNAME = 17,
  TAG_FRESHMANGUIDE = 18,
  TAG_ANNOUNCEMENT = 21,
  TAG_DAILYSIGN = 22,
  TAG_QDA = 23,
  TAG_PETSHOP = 26,
  TAG_RANKWAITING = 200,
};
