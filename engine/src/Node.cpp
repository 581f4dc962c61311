/*
 * The scene tree: child lists, transforms, the life cycle, and drawing. A parent owns its children
 * through shared pointers while the child's parent_ is a plain pointer, so each removal path and
 * the destructor clear it. children_ stays sorted by z order, which insertion and drawing both
 * rely on. Entering and leaving the stage runs down the tree and resumes or pauses the node's
 * actions and timers, which live in the director's managers and are keyed by the node's address.
 */
#include "eng/Node.h"

#include <algorithm>
#include <cmath>

#include "eng/Action.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Scheduler.h"
#include "eng/Touch.h"

namespace eng {

namespace {
constexpr const char* kUpdateKey = "";
Director* liveDirector() { return Director::getInstance(); }
}  // namespace

Node::Node() = default;

Node::~Node() {
  // Whatever happens to the tree, nothing may call back into a node that is gone.
  if (auto* d = liveDirector()) {
    d->getActionManager().removeAllActionsFromTarget(this);
    d->getScheduler().unscheduleAllForTarget(this);
  }
  // A child may outlive this node through another owner and must not keep a pointer to it.
  for (auto& c : children_) c->parent_ = nullptr;
}

// ---- tree ---------------------------------------------------------------------------------

void Node::addChild(const NodePtr& child) {
  addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : kInvalidTag);
}
void Node::addChild(const NodePtr& child, int zOrder) { addChild(child, zOrder, child ? child->tag_ : kInvalidTag); }

// A refused child is logged and left unchanged. To move a node, remove it from its old parent
// first.
void Node::addChild(const NodePtr& child, int zOrder, int tag) {
  if (!child) {
    log("addChild: null child ignored");
    return;
  }
  if (child->parent_) {
    log("addChild: node already has a parent; ignored");
    return;
  }
  // A cycle would make the walks up through parent_ and down through children_ endless.
  if (child.get() == this || child->isAncestorOf(this)) {
    log("addChild: a node cannot be its own descendant; ignored");
    return;
  }
  child->tag_ = tag;
  insertChild(child, zOrder);
  child->parent_ = this;
  // Under a node that is not running, the child waits for this node's own onEnter().
  if (running_) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

// The binary search needs a list sorted by z: adding z 0 to children with z 0, 0, 1 puts the new
// one at index 2.
void Node::insertChild(const NodePtr& child, int z) {
  child->zOrder_ = z;
  // Equal z keeps insertion order: insert after the last child whose z is not greater.
  auto it =
      std::upper_bound(children_.begin(), children_.end(), z, [](int zv, const NodePtr& n) { return zv < n->zOrder_; });
  children_.insert(it, child);
}

Node* Node::getChildByTag(int tag) const {
  for (auto& c : children_)
    if (c->tag_ == tag) return c.get();
  return nullptr;
}

NodePtr Node::getChildPtrByTag(int tag) const {
  for (auto& c : children_)
    if (c->tag_ == tag) return c;
  return nullptr;
}

bool Node::isAncestorOf(const Node* n) const {
  for (const Node* p = n ? n->parent_ : nullptr; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

// Runs onExit() and cleanup() while the child is still attached, so both can still reach the
// parent. index must be valid.
void Node::detachChild(size_t index, bool doCleanup) {
  // This reference keeps the child alive once the list lets go of it.
  NodePtr child = children_[index];
  if (running_ && child->running_) child->onExit();
  if (doCleanup) child->cleanup();
  // onExit or cleanup may have changed the list; find the child again.
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
  child->parent_ = nullptr;
  // The child may be removing itself from one of its own methods; holding it to the end of the
  // frame lets that call finish on a live object.
  if (auto* d = liveDirector()) d->retainUntilEndOfFrame(std::move(child));
}

void Node::removeChild(Node* child, bool doCleanup) {
  if (!child) return;
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) {
      detachChild(i, doCleanup);
      return;
    }
  }
}

void Node::removeChildByTag(int tag, bool doCleanup) {
  if (Node* c = getChildByTag(tag)) removeChild(c, doCleanup);
}

void Node::removeFromParentAndCleanup(bool doCleanup) {
  if (parent_) parent_->removeChild(this, doCleanup);
}

void Node::removeAllChildrenWithCleanup(bool doCleanup) {
  std::vector<NodePtr> old;
  // The list is emptied first, so a child that an onExit() adds here lands in the new list and is
  // not removed with the old ones.
  old.swap(children_);
  for (auto& c : old) {
    if (running_ && c->running_) c->onExit();
    if (doCleanup) c->cleanup();
    c->parent_ = nullptr;
  }
  if (auto* d = liveDirector())
    for (auto& c : old) d->retainUntilEndOfFrame(std::move(c));
}

void Node::reorderChild(Node* child, int zOrder) {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) {
      // Keeps the child alive between erase and insert. It never leaves the stage, so no onExit()
      // or onEnter() runs.
      NodePtr keep = children_[i];
      children_.erase(children_.begin() + static_cast<long>(i));
      insertChild(keep, zOrder);
      return;
    }
  }
}

void Node::setZOrder(int z) {
  // With a parent, the list position must change along with the value, or the sort order would
  // break.
  if (parent_)
    parent_->reorderChild(this, z);
  else
    zOrder_ = z;
}

// ---- geometry -----------------------------------------------------------------------------

void Node::setPosition(const Vec2& p) { position_ = p; }
void Node::setAnchorPoint(const Vec2& a) { anchor_ = a; }
void Node::setContentSize(const Size& s) {
  // Subclasses hear of real changes only.
  if (contentSize_ == s) return;
  contentSize_ = s;
  onContentSizeChanged();
}
void Node::ignoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
void Node::setScaleX(float s) { scaleX_ = s; }
void Node::setScaleY(float s) { scaleY_ = s; }
void Node::setRotation(float degrees) { rotation_ = degrees; }

Affine Node::nodeToParentTransform() const {
  Vec2 ap = getAnchorPointInPoints();
  Vec2 pos = position_;
  // Here the position names the node's origin corner, yet scaling and rotation still turn about
  // the anchor. With the anchor at (360, 640) and position (0, 0), pos becomes (360, 640), and
  // unscaled the translation comes out as 0.
  if (ignoreAnchor_) pos += ap;
  // Scale and rotate about the anchor, then move the anchor to the position.
  float cs = 1, sn = 0;
  if (rotation_ != 0) {
    float rad = -rotation_ * 3.14159265358979323846f / 180.0f;  // clockwise on screen
    cs = std::cos(rad);
    sn = std::sin(rad);
  }
  Affine t;
  t.a = cs * scaleX_;
  t.b = sn * scaleX_;
  t.c = -sn * scaleY_;
  t.d = cs * scaleY_;
  // Chosen so that the anchor point, once scaled and rotated, lands exactly on pos.
  t.tx = pos.x - (t.a * ap.x + t.c * ap.y);
  t.ty = pos.y - (t.b * ap.x + t.d * ap.y);
  return t;
}

Affine Node::nodeToWorldTransform() const {
  Affine t = nodeToParentTransform();
  // Each parent goes on the left, so the node's own transform is applied first and the root's
  // last.
  for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
  return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return worldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(const Vec2& local) const { return nodeToWorldTransform().apply(local); }

Rect Node::boundingBox() const {
  return nodeToParentTransform().applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Rect Node::worldBoundingBox() const {
  return nodeToWorldTransform().applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

bool Node::isVisibleInTree() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->visible_) return false;
  return true;
}

// ---- life cycle ---------------------------------------------------------------------------

void Node::onEnter() {
  // Set before the children enter: a child added from one of their onEnter() calls is then entered
  // by addChild(), and the running_ test below keeps it from entering twice.
  running_ = true;
  // Copy: a child's onEnter may add or remove siblings.
  auto kids = children_;
  for (auto& c : kids)
    if (c->parent_ == this && !c->running_) c->onEnter();
  // Actions and timers added before this point were registered as paused and start here.
  resume();
}

void Node::onEnterTransitionDidFinish() {
  auto kids = children_;
  for (auto& c : kids)
    if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExit() {
  pause();
  running_ = false;
  // A copy again, as an onExit() may change the list; the test below skips children that have left
  // meanwhile.
  auto kids = children_;
  for (auto& c : kids)
    if (c->parent_ == this && c->running_) c->onExit();
}

// Drops what could call back into this subtree: actions, timers, and touch or key registrations.
// The node remains usable, but nothing dropped here returns by itself on a later onEnter().
void Node::cleanup() {
  if (auto* d = liveDirector()) {
    d->getActionManager().removeAllActionsFromTarget(this);
    d->getScheduler().unscheduleAllForTarget(this);
  }
  updateScheduled_ = false;
  // Node itself is no delegate; the cast finds subclasses that are.
  if (auto* td = dynamic_cast<TouchDelegate*>(this))
    if (auto* disp = TouchDispatcher::current()) disp->removeDelegate(td);
  if (auto* kd = dynamic_cast<KeypadDelegate*>(this))
    if (auto* disp = KeypadDispatcher::current()) disp->removeDelegate(kd);
  auto kids = children_;
  for (auto& c : kids) c->cleanup();
}

// ---- actions ------------------------------------------------------------------------------

Action* Node::runAction(const std::shared_ptr<Action>& action) {
  auto* d = liveDirector();
  if (!action || !d) return nullptr;
  d->getActionManager().addAction(action, this, !running_);
  return action.get();
}

void Node::stopAllActions() {
  if (auto* d = liveDirector()) d->getActionManager().removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
  if (auto* d = liveDirector()) d->getActionManager().removeAction(action);
}
void Node::stopActionByTag(int tag) {
  if (auto* d = liveDirector()) d->getActionManager().removeActionByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
  auto* d = liveDirector();
  return d ? d->getActionManager().getActionByTag(tag, const_cast<Node*>(this)) : nullptr;
}
size_t Node::getNumberOfRunningActions() const {
  auto* d = liveDirector();
  return d ? d->getActionManager().numberOfRunningActionsInTarget(const_cast<Node*>(this)) : 0;
}

// ---- scheduling ---------------------------------------------------------------------------

void Node::scheduleUpdate() {
  auto* d = liveDirector();
  if (!d) return;
  updateScheduled_ = true;
  // The callback captures a bare this, which holds because cleanup() and the destructor both
  // unschedule the node.
  d->getScheduler().scheduleUpdate(
      this, [this](float dt) { update(dt); }, 0, !running_);
}

void Node::unscheduleUpdate() {
  updateScheduled_ = false;
  if (auto* d = liveDirector()) d->getScheduler().unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> fn, const std::string& key, float interval, unsigned repeat,
                    float delay) {
  auto* d = liveDirector();
  if (!d || key == kUpdateKey) return;
  d->getScheduler().schedule(this, key, std::move(fn), interval, repeat, delay, !running_);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
  schedule(std::move(fn), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
  if (auto* d = liveDirector()) d->getScheduler().unschedule(this, key);
}

void Node::unscheduleAllCallbacks() {
  updateScheduled_ = false;
  if (auto* d = liveDirector()) d->getScheduler().unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
  auto* d = liveDirector();
  return d && d->getScheduler().isScheduled(this, key);
}

void Node::pause() {
  if (auto* d = liveDirector()) {
    d->getScheduler().pauseTarget(this);
    d->getActionManager().pauseTarget(this);
  }
}

void Node::resume() {
  if (auto* d = liveDirector()) {
    d->getScheduler().resumeTarget(this);
    d->getActionManager().resumeTarget(this);
  }
}

// ---- drawing ------------------------------------------------------------------------------

DrawContext Node::makeChildContext(const DrawContext& parent) const {
  DrawContext ctx;
  ctx.world = parent.world * nodeToParentTransform();
  ctx.opacity = parent.opacity;
  ctx.color = parent.color;
  return ctx;
}

void Node::visit(Renderer& renderer, const DrawContext& parent) {
  if (!visible_) return;
  DrawContext mine = makeChildContext(parent);
  // What this node draws with: its own opacity and colour, times the parent's when cascading
  // reached it.
  DrawContext self = mine;
  // Integer product scaled back to 0..255: 128 under a parent at 128 gives 128 * 128 / 255 = 64.
  self.opacity = static_cast<uint8_t>(parent.opacity * opacity_ / 255);
  self.color = {static_cast<uint8_t>(parent.color.r * color_.r / 255),
                static_cast<uint8_t>(parent.color.g * color_.g / 255),
                static_cast<uint8_t>(parent.color.b * color_.b / 255)};
  DrawContext forChildren = mine;
  // Without cascading the children start from full opacity and white, which also cuts off what
  // this node received from its own parent.
  forChildren.opacity = cascadeOpacity_ ? self.opacity : 255;
  forChildren.color = cascadeColor_ ? self.color : Color3B::WHITE;

  // Shared by both loops: children with negative z are drawn behind this node, the rest in front.
  // This works because the list is sorted.
  size_t i = 0;
  // Keep children alive while drawing even if a draw hook touches the tree.
  for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i) children_[i]->visit(renderer, forChildren);
  draw(renderer, self);
  for (; i < children_.size(); ++i) children_[i]->visit(renderer, forChildren);
}

// Counts the node itself, so a leaf gives 1.
size_t Node::subtreeSize() const {
  size_t n = 1;
  for (auto& c : children_) n += c->subtreeSize();
  return n;
}

// ---- scene --------------------------------------------------------------------------------

bool Scene::init() {
  ignoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  auto* d = Director::getInstance();
  // Without a director a fixed size stands in, so the scene is never left empty.
  setContentSize(d ? d->getWinSize() : Size(720, 1280));
  return true;
}

}  // namespace eng
