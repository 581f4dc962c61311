/*
 * Runs the game's frame and owns the scene on screen. mainLoop drains work posted by other
 * threads, polls input, steps timers and actions, hands out HTTP replies, moves a fade along and
 * then draws. Plain scene switches end in setNextScene, while a fade keeps two scenes in
 * transition_ and running_ already names the incoming one. Nodes taken off go to graveyard_, which
 * is emptied at the end of the frame, so code still running inside them keeps its object. The view
 * methods map frame pixels to design units through getViewScale.
 */
#include "eng/Director.h"

#include <algorithm>
#include <mutex>

#include "eng/Action.h"
#include "eng/Clock.h"
#include "eng/HttpClient.h"
#include "eng/Log.h"
#include "eng/Scheduler.h"
#include "eng/SpriteFrameCache.h"
#include "eng/TextureCache.h"
#include "eng/Touch.h"

namespace eng {

namespace {
Director* gDirector = nullptr;
// Static rather than a member so that a platform thread never touches a director being torn down.
std::mutex gMainQueueMutex;
std::vector<std::function<void()>> gMainQueue;

// The queue is swapped out under the lock and run without it, so a function may call
// runOnMainThread without deadlock; what it adds waits for the next drain.
void drainMainQueue() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(gMainQueueMutex);
    batch.swap(gMainQueue);
  }
  for (auto& fn : batch)
    if (fn) fn();
}
}  // namespace

void Director::runOnMainThread(std::function<void()> fn) {
  if (!fn) return;
  std::lock_guard<std::mutex> lock(gMainQueueMutex);
  gMainQueue.push_back(std::move(fn));
}

size_t Director::mainThreadQueueSize() {
  std::lock_guard<std::mutex> lock(gMainQueueMutex);
  return gMainQueue.size();
}

// Fades the outgoing scene to a colour over the first half, then the incoming one in from it
// over the second half. The incoming scene is entered when the fade starts, so its timers
// already run while it fades in; the outgoing one leaves when the fade ends.
class Director::FadeTransition {
 public:
  FadeTransition(std::shared_ptr<Scene> out, std::shared_ptr<Scene> in, float duration, Color3B color)
      : out_(std::move(out)), in_(std::move(in)), duration_(std::max(0.0f, duration)), color_(color) {}
  std::shared_ptr<Scene> out_, in_;
  float duration_;
  double elapsed_ = 0;
  Color3B color_;
  // The small slack lets a fade end on the frame where the summed float steps fall just short of
  // the duration.
  bool finished() const { return elapsed_ + 1e-6 >= duration_; }
  // 0..255 opacity of the colour veil.
  uint8_t veil() const {
    if (duration_ <= 0) return 0;
    double half = duration_ / 2, t = elapsed_;
    // Rises to full at the midpoint and falls again. With a duration of 2, elapsed 0.5 gives 0.5
    // and opacity 127, elapsed 1 gives 255, and elapsed 1.5 gives 127 again.
    double f = t < half ? t / half : std::max(0.0, (duration_ - t) / half);
    return static_cast<uint8_t>(std::clamp(f, 0.0, 1.0) * 255);
  }
  // Turns true at the moment the veil is full, which hides the change of scene.
  bool showingIncoming() const { return elapsed_ >= duration_ / 2; }
};

Director* Director::getInstance() { return gDirector; }

Director::Director(Backend& backend)
    : backend_(backend),
      scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      touch_(std::make_unique<TouchDispatcher>()),
      keypad_(std::make_unique<KeypadDispatcher>()) {
  gDirector = this;
}

Director::~Director() {
  // Scenes leave first, while the managers still exist, so nodes can unregister cleanly.
  if (transition_) {
    auto t = transition_;
    // Cleared before the callbacks, so a scene that calls back into the director while leaving
    // finds no fade in progress.
    transition_.reset();
    if (t->out_ && t->out_->isRunning()) t->out_->onExit();
    if (t->out_) t->out_->cleanup();
    if (t->in_ && t->in_->isRunning()) t->in_->onExit();
    if (t->in_) t->in_->cleanup();
  }
  if (running_) {
    if (running_->isRunning()) running_->onExit();
    running_->cleanup();
  }
  running_.reset();
  graveyard_.clear();
  touch_->removeAllDelegates();
  keypad_->removeAllDelegates();
  // A director created later has already taken the pointer and keeps it.
  if (gDirector == this) gDirector = nullptr;
  // Declared outside the lock's block, so the dropped functions are destroyed after the lock is
  // released; what they captured may post again from a destructor.
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(gMainQueueMutex);
    dropped.swap(gMainQueue);
  }
}

Clock& Director::clock() { return backend_.clock(); }

// ---- scenes -------------------------------------------------------------------------------

void Director::setNextScene(std::shared_ptr<Scene> scene) {
  if (running_) {
    if (running_->isRunning()) running_->onExit();
    running_->cleanup();
    // The switch may come from a callback of the old scene itself, so that scene must outlive this
    // call.
    retainUntilEndOfFrame(running_);
  }
  running_ = std::move(scene);
  if (running_ && !running_->isRunning()) {
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
  }
}

void Director::runWithScene(const std::shared_ptr<Scene>& scene) {
  if (!scene) return;
  if (running_) {
    replaceScene(scene);
    return;
  }
  setNextScene(scene);
}

void Director::replaceScene(const std::shared_ptr<Scene>& scene) {
  if (!scene) return;
  if (transition_) {
    // A switch during a fade ends the fade first.
    auto t = transition_;
    transition_.reset();
    // Undoes the switch-off made when the fade began; without it the next scene would get no
    // touches.
    touch_->setDispatchEvents(true);
    // A scene faded into itself is on both sides and must not be taken down here as the outgoing
    // one.
    if (t->out_ && t->out_ != t->in_) {
      if (t->out_->isRunning()) t->out_->onExit();
      t->out_->cleanup();
      retainUntilEndOfFrame(t->out_);
    }
    running_ = t->in_;
  }
  setNextScene(scene);
}

void Director::replaceSceneWithFade(const std::shared_ptr<Scene>& scene, float duration, Color3B color) {
  if (!scene) return;
  if (duration <= 0 || !running_) {
    replaceScene(scene);
    return;
  }
  if (transition_) {
    // Finish the running fade at once. A copy: replaceScene drops the transition that holds it.
    std::shared_ptr<Scene> in = transition_->in_;
    replaceScene(in);
  }
  transition_ = std::make_shared<FadeTransition>(running_, scene, duration, color);
  touch_->setDispatchEvents(false);
  // From here getRunningScene returns the incoming scene, although the outgoing one is still drawn
  // for the first half.
  running_ = scene;
  if (!scene->isRunning()) scene->onEnter();
}

Scene* Director::getRunningScene() const { return running_.get(); }
std::shared_ptr<Scene> Director::getRunningScenePtr() const { return running_; }

void Director::retainUntilEndOfFrame(NodePtr node) {
  if (node) graveyard_.push_back(std::move(node));
}

// ---- time ---------------------------------------------------------------------------------

void Director::pause() { paused_ = true; }
void Director::resume() { paused_ = false; }
void Director::startAnimation() { animating_ = true; }

// ---- view ---------------------------------------------------------------------------------

void Director::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
  // Keeps design_ positive, since getViewScale divides by it.
  if (w <= 0 || h <= 0) return;
  design_ = Size(w, h);
  policy_ = policy;
}

// One scale serves both axes. A design of 800 x 480 on a 1600 x 1200 frame gives ratios 2 and 2.5:
// NoBorder takes 2.5 and fills the frame, the other policies take 2 and fit inside it.
float Director::getViewScale() const {
  Size f = backend_.frameSize();
  if (f.empty()) return 1;
  float sx = f.width / design_.width, sy = f.height / design_.height;
  switch (policy_) {
    case ResolutionPolicy::NoBorder: return std::max(sx, sy);
    case ResolutionPolicy::ExactFit:
    case ResolutionPolicy::ShowAll: return std::min(sx, sy);
  }
  return std::min(sx, sy);
}

// The margin that centres the design area, negative where it is cropped. With the sizes in
// getViewScale's example, NoBorder gives (-200, 0) and ShowAll gives (0, 120).
Vec2 Director::getViewOffset() const {
  Size f = backend_.frameSize();
  float s = getViewScale();
  return {(f.width - design_.width * s) / 2, (f.height - design_.height * s) / 2};
}

Size Director::getVisibleSize() const {
  // Show-all keeps the whole design area on screen; no-border crops it.
  if (policy_ != ResolutionPolicy::NoBorder) return design_;
  Size f = backend_.frameSize();
  // In the same example NoBorder shows 1600 / 2.5 = 640 of the 800 units across and all 480 up, so
  // getVisibleOrigin gives (80, 0).
  float s = getViewScale();
  if (f.empty() || s <= 0) return design_;
  return {std::min(design_.width, f.width / s), std::min(design_.height, f.height / s)};
}

Vec2 Director::getVisibleOrigin() const {
  Size v = getVisibleSize();
  return {(design_.width - v.width) / 2, (design_.height - v.height) / 2};
}

// Takes off the offset, then the scale. The top left pixel in that NoBorder example maps to (80,
// 480).
Vec2 Director::frameToDesign(Vec2 px) const {
  float s = getViewScale();
  Vec2 off = getViewOffset();
  if (s <= 0) return px;
  Size f = backend_.frameSize();
  // Pixels run down from the top; design space runs up from the bottom.
  return {(px.x - off.x) / s, (f.height - px.y - off.y) / s};
}

void Director::purgeCachedData() {
  if (auto* c = SpriteFrameCache::getInstance()) c->removeSpriteFrames();
  if (auto* t = TextureCache::getInstance()) t->removeAllTextures();
}

// ---- frames -------------------------------------------------------------------------------

void Director::mainLoop(float dt) {
  // Results handed over by other threads come first, so the frame's input already sees them.
  drainMainQueue();
  backend_.pollInput(*this);
  // While stopped, the queue and input are still served, but nothing is stepped or drawn and HTTP
  // replies wait.
  if (!animating_) {
    graveyard_.clear();
    return;
  }
  ++frames_;
  // A pause stops timers, actions and the fade, while HTTP replies and drawing go on.
  const float step = paused_ ? 0.0f : dt;
  if (!paused_) {
    scheduler_->update(step);
    actions_->update(step);
  }
  if (auto* http = HttpClient::getInstance()) http->dispatchResponses();

  if (transition_) {
    transition_->elapsed_ += step;
    if (transition_->finished()) {
      auto t = transition_;
      // Moved out first, so a scene switch made from the callbacks below does not meet the
      // finished fade.
      transition_.reset();
      touch_->setDispatchEvents(true);
      if (t->out_ && t->out_ != t->in_) {
        if (t->out_->isRunning()) t->out_->onExit();
        t->out_->cleanup();
        retainUntilEndOfFrame(t->out_);
      }
      if (running_) running_->onEnterTransitionDidFinish();
    }
  }
  drawScene();
  graveyard_.clear();
}

void Director::drawScene() {
  backend_.beginFrame();
  if (!backend_.drawsFrames()) {
    backend_.endFrame();
    return;
  }
  Renderer& r = backend_.renderer();
  DrawContext root;
  if (transition_) {
    Scene* shown = transition_->showingIncoming() ? transition_->in_.get() : transition_->out_.get();
    if (shown) shown->visit(r, root);
    uint8_t veil = transition_->veil();
    if (veil > 0) {
      Vec2 c[4] = {{0, 0}, {design_.width, 0}, {design_.width, design_.height}, {0, design_.height}};
      r.drawColor(c, {transition_->color_.r, transition_->color_.g, transition_->color_.b, veil});
    }
  } else if (running_) {
    running_->visit(r, root);
  }
  backend_.endFrame();
}

// ---- input --------------------------------------------------------------------------------

void Director::touchBegan(int id, Vec2 p) { touch_->touchesBegan(id, p); }
void Director::touchMoved(int id, Vec2 p) { touch_->touchesMoved(id, p); }
void Director::touchEnded(int id, Vec2 p) { touch_->touchesEnded(id, p); }
void Director::backKey() { keypad_->dispatchBack(); }

void Director::textInput(const std::string& utf8) {
  if (textReceiver_) {
    // Called through a copy: the receiver may clear or replace itself, as EditBox does from its
    // key receiver on return, and that would destroy the function while it runs.
    auto fn = textReceiver_;
    fn(utf8);
  }
}

void Director::keyEdit(int key) {
  if (keyReceiver_) {
    auto fn = keyReceiver_;
    fn(key);
  }
}

void Director::appEvent(AppEvent e) {
  if (e == AppEvent::Quit) endRequested_ = true;
  if (appEventHandler_) appEventHandler_(e);
}

void Director::setTextReceiver(std::function<void(const std::string&)> onText, std::function<void(int)> onKey) {
  textReceiver_ = std::move(onText);
  keyReceiver_ = std::move(onKey);
  backend_.setTextInputActive(true);
}

void Director::clearTextReceiver() {
  textReceiver_ = nullptr;
  keyReceiver_ = nullptr;
  backend_.setTextInputActive(false);
}

}  // namespace eng
