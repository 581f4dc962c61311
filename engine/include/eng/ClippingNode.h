#pragma once
// Draws its children only inside a rectangle. The rectangle is given in this node's own space,
// or taken from a stencil node's bounding box; under rotation the clip is the axis-aligned box
// around the rectangle on screen.
#include "eng/Node.h"

namespace eng {

class ClippingNode : public Node {
 public:
  // Without a rectangle or stencil the clip is this node's content rectangle.
  static std::shared_ptr<ClippingNode> create() { return eng::create<ClippingNode>(); }
  static std::shared_ptr<ClippingNode> create(const Rect& clipRect);
  static std::shared_ptr<ClippingNode> create(const NodePtr& stencil);
  bool init() override;
  bool init(const Rect& clipRect);
  bool init(const NodePtr& stencil);

  void setClippingRect(const Rect& r);
  // The stencil's shape is not drawn: only its bounding box (in this node's space) clips. It
  // enters and leaves the stage with this node so that actions on it run.
  void setStencil(const NodePtr& stencil);
  const NodePtr& getStencil() const { return stencil_; }
  // The clip in this node's space.
  Rect getClippingRect() const;
  // The clip in design space, as it is pushed to the renderer.
  Rect worldClippingRect() const;

  void visit(Renderer& renderer, const DrawContext& parent) override;
  void onEnter() override;
  void onExit() override;
  void cleanup() override;

 private:
  NodePtr stencil_;
  Rect clipRect_;
  bool hasRect_ = false;
};
using ClippingNodePtr = std::shared_ptr<ClippingNode>;

}  // namespace eng
