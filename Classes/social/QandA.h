#pragma once
// The help screen: ten questions with their answers in a scrolling list, how to reach customer
// service, and one button that closes it. It takes every touch while it is open.
#include <memory>

#include "eng/Layer.h"

class QandATableView;
class STBButton;

class QandA : public eng::Layer {
 public:
  static constexpr int kTagClose = 10;
  // The screen's own children.
  static constexpr int kTagDim = 1;
  static constexpr int kTagBacking = 2;
  static constexpr int kTagTitle = 3;
  static constexpr int kTagContact = 4;
  static constexpr int kTagList = 5;
  static constexpr int kTagMenu = 6;
  static constexpr int kTouchPriority = -130;
  static constexpr int kMenuTouchPriority = -132;
  static constexpr float kSlideTime = 0.2f;
  static constexpr float kStartY = -2000;

  static std::shared_ptr<QandA> create() { return eng::create<QandA>(); }
  QandA();
  ~QandA() override;
  bool init() override;

  void allCallBack(STBButton* sender);
  // The customer-service text (GBK).
  static const char* contactText();

  QandATableView* getList() const;

  bool onTouchBegan(eng::Touch* touch) override;
};
