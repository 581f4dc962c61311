#pragma once
// A text button: the label grows a little while pressed and greys out while disabled.
#include "eng/MenuItem.h"

namespace eng {

class MenuItemLabel : public MenuItem {
 public:
  static std::shared_ptr<MenuItemLabel> create(const NodePtr& label, Callback callback = {});
  using MenuItem::init;
  bool init(const NodePtr& label, Callback callback);

  // The content size follows the label.
  void setLabel(const NodePtr& label);
  Node* getLabel() const { return label_.get(); }
  void setDisabledColor(const Color3B& c);
  const Color3B& getDisabledColor() const { return disabledColor_; }

  void selected() override;
  void unselected() override;
  void setEnabled(bool on) override;

  static constexpr float kPressedScale = 1.2f;

 private:
  NodePtr label_;
  Color3B disabledColor_{126, 126, 126};
  Color3B enabledColor_;
  float restScale_ = 1;
};
using MenuItemLabelPtr = std::shared_ptr<MenuItemLabel>;

}  // namespace eng
