/*
 * A window-sized node that can receive touch and key events. The setters store the wanted state,
 * and registration with the dispatchers exists only while the layer is running: onEnter() applies
 * the stored state, onExit() takes it back, and changes in between take effect at once.
 */
#include "eng/Layer.h"

#include "eng/Director.h"

namespace eng {

bool Layer::init() {
  ignoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  auto* d = Director::getInstance();
  setContentSize(d ? d->getWinSize() : Size(720, 1280));
  return true;
}

Layer::~Layer() = default;

void Layer::registerWithTouchDispatcher() {
  auto* disp = TouchDispatcher::current();
  if (!disp) return;
  // Drops the earlier registration first, so a changed priority or mode replaces it instead of
  // adding a second one.
  disp->removeDelegate(this);
  if (targeted_)
    disp->addTargetedDelegate(this, touchPriority_, swallows_);
  else
    disp->addStandardDelegate(this, touchPriority_);
}

void Layer::setTouchEnabled(bool on) {
  if (touchEnabled_ == on) return;
  touchEnabled_ = on;
  // Off stage only the flag changes; onEnter() reads it later.
  if (!isRunning()) return;
  if (on)
    registerWithTouchDispatcher();
  else if (auto* disp = TouchDispatcher::current())
    disp->removeDelegate(this);
}

void Layer::setTouchPriority(int priority) {
  if (touchPriority_ == priority) return;
  touchPriority_ = priority;
  if (touchEnabled_ && isRunning()) registerWithTouchDispatcher();
}

void Layer::setTouchMode(bool targeted, bool swallows) {
  targeted_ = targeted;
  swallows_ = swallows;
  if (touchEnabled_ && isRunning()) registerWithTouchDispatcher();
}

void Layer::setKeypadEnabled(bool on) {
  if (keypadEnabled_ == on) return;
  keypadEnabled_ = on;
  if (!isRunning()) return;
  if (auto* kd = KeypadDispatcher::current()) {
    if (on)
      kd->addDelegate(this);
    else
      kd->removeDelegate(this);
  }
}

void Layer::onEnter() {
  // Done before Node::onEnter() enters the children, so the layer registers ahead of them.
  if (touchEnabled_) registerWithTouchDispatcher();
  if (keypadEnabled_)
    if (auto* kd = KeypadDispatcher::current()) kd->addDelegate(this);
  Node::onEnter();
}

void Layer::onExit() {
  if (auto* disp = TouchDispatcher::current()) disp->removeDelegate(this);
  if (auto* kd = KeypadDispatcher::current()) kd->removeDelegate(this);
  Node::onExit();
}

}  // namespace eng
