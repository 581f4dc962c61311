#pragma once
// The picture announcement: a board that slides in, then shows the announcement's picture (from
// the device when it is there already, else downloaded) in a list that scrolls a tall picture,
// and one button that closes it, forgets the picture and lets the scene manager go on.
#include <memory>
#include <string>

#include "eng/Layer.h"
#include "social/AnnouncementBoard.h"

class STBButton;
class ZembaTableview;

class Announcement : public eng::Layer {
 public:
  static constexpr int kTagConfirm = announcement::kTagConfirm;
  static constexpr int kTagPictureList = 1000;  // a child of the board
  // The layer's own children.
  static constexpr int kTagDim = announcement::kTagDim;
  static constexpr int kTagBoard = announcement::kTagBoard;
  // Children of the board.
  static constexpr int kTagBacking = 3;
  static constexpr int kTagMenu = announcement::kTagMenu;

  static constexpr int kTouchPriority = -129;
  static constexpr int kListTouchPriority = -130;
  static constexpr int kMenuTouchPriority = announcement::kMenuTouchPriority;
  static constexpr float kStartY = announcement::kStartY;
  static constexpr float kSlideSpeed = 4500;  // points per second
  static constexpr float kCloseDelay = 0.2f;

  static std::shared_ptr<Announcement> create() { return eng::create<Announcement>(); }
  ~Announcement() override;
  bool init() override;

  // Once the board has arrived: the picture of the current announcement, from the device or the
  // server.
  void sendHttp();
  // The picture has arrived at `path`.
  void freshAnnounmentPic(const std::string& path);

  void buttonOver(STBButton* sender);
  void removeSelf();

  bool onTouchBegan(eng::Touch* touch) override;

  const std::string& getPicturePath() const { return picPath_; }
  eng::Node* getBoard() const { return board_; }
  ZembaTableview* getPictureList() const;

 private:
  std::string address_;  // of the picture being waited for
  std::string picPath_;
  eng::Node* board_ = nullptr;
  bool closing_ = false;
  bool removed_ = false;
};
