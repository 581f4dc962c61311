/*
 * Limits the drawing of a node and its children to a rectangle taken from a stencil node, a set
 * rectangle or the content size, in that order. The stencil supplies only its bounding box. As it
 * is not a child, this class passes enter, exit and cleanup on to it.
 */
#include "eng/ClippingNode.h"

#include "eng/Backend.h"

namespace eng {

std::shared_ptr<ClippingNode> ClippingNode::create(const Rect& clipRect) { return eng::create<ClippingNode>(clipRect); }

std::shared_ptr<ClippingNode> ClippingNode::create(const NodePtr& stencil) {
  return eng::create<ClippingNode>(stencil);
}

bool ClippingNode::init() { return true; }

bool ClippingNode::init(const Rect& clipRect) {
  setClippingRect(clipRect);
  return true;
}

bool ClippingNode::init(const NodePtr& stencil) {
  setStencil(stencil);
  return true;
}

void ClippingNode::setClippingRect(const Rect& r) {
  clipRect_ = r;
  hasRect_ = true;
}

void ClippingNode::setStencil(const NodePtr& stencil) {
  // Setting the same stencil again must not make it exit and re-enter.
  if (stencil_ == stencil) return;
  if (stencil_ && stencil_->isRunning()) stencil_->onExit();
  stencil_ = stencil;
  // A stencil set before this node runs is started later by onEnter().
  if (stencil_ && isRunning()) {
    stencil_->onEnter();
    stencil_->onEnterTransitionDidFinish();
  }
}

Rect ClippingNode::getClippingRect() const {
  // The stencil sits in this node's space as a child would, without being one.
  if (stencil_) return stencil_->boundingBox();
  // The flag lets an empty rectangle count as set, instead of falling back to the content size.
  if (hasRect_) return clipRect_;
  const Size& s = getContentSize();
  return Rect(0, 0, s.width, s.height);
}

Rect ClippingNode::worldClippingRect() const { return nodeToWorldTransform().applyRect(getClippingRect()); }

void ClippingNode::visit(Renderer& renderer, const DrawContext& parent) {
  if (!isVisible()) return;
  const Affine world = parent.world * nodeToParentTransform();
  // The clip must enclose the whole Node::visit() call and be popped afterwards, or it would also
  // cut nodes drawn later.
  renderer.pushClip(world.applyRect(getClippingRect()));
  Node::visit(renderer, parent);
  renderer.popClip();
}

void ClippingNode::onEnter() {
  Node::onEnter();
  if (stencil_ && !stencil_->isRunning()) {
    stencil_->onEnter();
    stencil_->onEnterTransitionDidFinish();
  }
}

void ClippingNode::onExit() {
  // Reverse order of onEnter(): the stencil leaves before its owner.
  if (stencil_ && stencil_->isRunning()) stencil_->onExit();
  Node::onExit();
}

void ClippingNode::cleanup() {
  if (stencil_) stencil_->cleanup();
  Node::cleanup();
}

}  // namespace eng
