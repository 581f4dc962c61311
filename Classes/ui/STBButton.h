#pragma once
// The game's button: a menu item of two sheet frames whose pressed picture keeps wobbling, so a
// held button looks alive. The same class is the on/off switch of the options.
#include <functional>
#include <memory>
#include <string>

#include "eng/MenuItemSprite.h"

class STBButton : public eng::MenuItemSprite {
 public:
  // The owner tells its buttons apart by their tags.
  using Callback = std::function<void(STBButton*)>;

  // The same frame may be given for both pictures.
  static std::shared_ptr<STBButton> create(const std::string& normalFrame, const std::string& pressedFrame,
                                           const eng::Vec2& position, Callback callback);
  // A switch: starts "on", showing the "on" frame as both pictures. It flips only when the
  // owner calls changeImage.
  static std::shared_ptr<STBButton> createChangeButton(const std::string& onFrame, const std::string& offFrame,
                                                       const eng::Vec2& position, Callback callback);

  bool init() override;
  bool init(const std::string& normalFrame, const std::string& pressedFrame, const eng::Vec2& position,
            Callback callback, bool wobble);

  void changeImage();
  // True while a switch shows its "on" frame (ordinary buttons stay true).
  bool isOn() const { return isOn_; }
  const std::string& getOnFrame() const { return onFrame_; }
  const std::string& getOffFrame() const { return offFrame_; }

 private:
  void showFrame(const std::string& frame);

  std::string onFrame_, offFrame_;
  bool isOn_ = true;
};
using STBButtonPtr = std::shared_ptr<STBButton>;
