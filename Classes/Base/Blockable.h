#pragma once
// A screen whose own touch targets (menus, buttons, board cubes) can be switched off while a
// modal layer covers it. The main menu passes the shielding flag to its boards through this.
class Blockable {
 public:
  virtual ~Blockable() = default;
  // true: touch input on; false: off.
  virtual void setBlock(bool enable) = 0;
};
