#pragma once
// The scene graph. A parent owns its children through shared_ptr; everything else observes.
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eng/Types.h"

namespace eng {

class Action;
class Renderer;
class Node;
using NodePtr = std::shared_ptr<Node>;

constexpr int kInvalidTag = -1;
constexpr unsigned kRepeatForever = UINT_MAX - 1;

// Builds a node the engine's way: construct, then init(args...); a failed init yields nullptr.
template <class T, class... Args>
std::shared_ptr<T> create(Args&&... args) {
  auto node = std::make_shared<T>();
  if (!node->init(std::forward<Args>(args)...)) return nullptr;
  return node;
}

// What a parent hands down while drawing.
struct DrawContext {
  Affine world;           // node space -> design space
  uint8_t opacity = 255;  // displayed opacity (cascaded where the node asks for it)
  Color3B color;          // displayed colour
};

class Node : public std::enable_shared_from_this<Node> {
 public:
  Node();
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  static std::shared_ptr<Node> create() { return eng::create<Node>(); }
  virtual bool init() { return true; }

  // --- tree -------------------------------------------------------------------------------
  void addChild(const NodePtr& child);
  void addChild(const NodePtr& child, int zOrder);
  virtual void addChild(const NodePtr& child, int zOrder, int tag);
  Node* getChildByTag(int tag) const;
  template <class T>
  T* getChildByTag(int tag) const {
    return dynamic_cast<T*>(getChildByTag(tag));
  }
  NodePtr getChildPtrByTag(int tag) const;
  const std::vector<NodePtr>& getChildren() const { return children_; }
  size_t getChildrenCount() const { return children_.size(); }
  Node* getParent() const { return parent_; }
  bool isAncestorOf(const Node* n) const;

  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeFromParent() { removeFromParentAndCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  void reorderChild(Node* child, int zOrder);

  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  int getZOrder() const { return zOrder_; }
  void setZOrder(int z);
  const std::string& getName() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  NodePtr sharedFromThis() { return shared_from_this(); }

  // --- geometry ---------------------------------------------------------------------------
  const Vec2& getPosition() const { return position_; }
  virtual void setPosition(const Vec2& p);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
  const Vec2& getAnchorPoint() const { return anchor_; }
  virtual void setAnchorPoint(const Vec2& a);
  Vec2 getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
  const Size& getContentSize() const { return contentSize_; }
  virtual void setContentSize(const Size& s);
  // Layers and scenes keep their lower-left corner at their position, whatever their anchor.
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
  void ignoreAnchorPointForPosition(bool ignore);
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  float getScale() const { return scaleX_; }
  void setScale(float s) {
    setScaleX(s);
    setScaleY(s);
  }
  void setScale(float sx, float sy) {
    setScaleX(sx);
    setScaleY(sy);
  }
  virtual void setScaleX(float s);
  virtual void setScaleY(float s);
  float getRotation() const { return rotation_; }  // degrees, clockwise on screen
  virtual void setRotation(float degrees);

  Affine nodeToParentTransform() const;
  Affine parentToNodeTransform() const { return nodeToParentTransform().inverse(); }
  Affine nodeToWorldTransform() const;
  Affine worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
  Vec2 convertToNodeSpace(const Vec2& world) const;
  Vec2 convertToWorldSpace(const Vec2& local) const;
  // Bounding box of the content rectangle, in the parent's space.
  Rect boundingBox() const;
  // Bounding box in design (world) space.
  Rect worldBoundingBox() const;

  // --- appearance -------------------------------------------------------------------------
  bool isVisible() const { return visible_; }
  virtual void setVisible(bool v) { visible_ = v; }
  // True when this node and every ancestor are visible.
  bool isVisibleInTree() const;
  uint8_t getOpacity() const { return opacity_; }
  virtual void setOpacity(uint8_t o) { opacity_ = o; }
  const Color3B& getColor() const { return color_; }
  virtual void setColor(const Color3B& c) { color_ = c; }
  // When on, children draw with this node's opacity multiplied into theirs (menus, faded panels).
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
  bool isCascadeColorEnabled() const { return cascadeColor_; }
  void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }

  // --- life cycle -------------------------------------------------------------------------
  bool isRunning() const { return running_; }
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExit();
  // Stops this node's actions, timers and touch/keypad registrations, and those of its children.
  virtual void cleanup();

  // --- actions ----------------------------------------------------------------------------
  Action* runAction(const std::shared_ptr<Action>& action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;

  // --- scheduling -------------------------------------------------------------------------
  // update(dt) every frame while running.
  void scheduleUpdate();
  void unscheduleUpdate();
  virtual void update(float dt) {}
  // Calls fn every `interval` seconds (0 = every frame), `repeat` + 1 times in all
  // (kRepeatForever for no end), the first call `delay` seconds after scheduling when delay > 0.
  void schedule(std::function<void(float)> fn, const std::string& key, float interval = 0,
                unsigned repeat = kRepeatForever, float delay = 0);
  void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
  void unschedule(const std::string& key);
  void unscheduleAllCallbacks();  // timers and the per-frame update
  bool isScheduled(const std::string& key) const;
  // Pauses / resumes this node's timers, update and actions (not its children's).
  void pause();
  void resume();

  // --- drawing ----------------------------------------------------------------------------
  // Draws children with negative z first, then itself, then the rest.
  virtual void visit(Renderer& renderer, const DrawContext& parent);
  virtual void draw(Renderer& renderer, const DrawContext& ctx) {}
  DrawContext makeChildContext(const DrawContext& parent) const;

  // Count of nodes in this subtree, this one included (for tests and benchmarks).
  size_t subtreeSize() const;

 protected:
  void insertChild(const NodePtr& child, int z);
  void detachChild(size_t index, bool cleanup);
  virtual void onContentSizeChanged() {}

 private:
  std::vector<NodePtr> children_;
  Node* parent_ = nullptr;
  int tag_ = kInvalidTag;
  int zOrder_ = 0;
  std::string name_;

  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
  bool ignoreAnchor_ = false;

  bool visible_ = true;
  uint8_t opacity_ = 255;
  Color3B color_;
  bool cascadeOpacity_ = false;
  bool cascadeColor_ = false;
  bool running_ = false;
  bool updateScheduled_ = false;
};

// A node that takes the whole design area and positions from its lower-left corner.
class Layer;
class Scene : public Node {
 public:
  static std::shared_ptr<Scene> create() { return eng::create<Scene>(); }
  bool init() override;
};

}  // namespace eng
