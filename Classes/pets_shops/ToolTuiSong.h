#pragma once
// The boost offered for diamonds before some rounds: high-energy bullets or double special
// cubes. It stands between the heart's flight and the start request; taking or declining it
// lets exactly one start request go.
#include <memory>
#include <string>

#include "eng/Layer.h"

class STBButton;

class ToolTuiSong : public eng::Layer {
 public:
  enum OfferKind { OFFER_ZIDAN = 0, OFFER_DOUBLE = 1 };
  // Buttons by tag.
  static constexpr int kTagDecline = 100;
  static constexpr int kTagBuy = 101;
  // Children of the offer.
  static constexpr int kTagDim = 1;
  static constexpr int kTagPicture = 2;
  static constexpr int kTagText = 3;
  static constexpr int kTagMenu = 4;
  static constexpr int kTagPrice = 5;     // on the buy button
  static constexpr int kTagTextBack = 6;  // the dark backing under the white text
  // Where it slides to, and how fast.
  static constexpr float kShownY = 50;
  static constexpr float kSlideSpeed = 4500;

  // The kind drawn at random.
  static std::shared_ptr<ToolTuiSong> create();
  static std::shared_ptr<ToolTuiSong> createWithKind(int kind);
  bool init() override;
  bool initWithKind(int kind);

  void showToolTuiSong();
  void buttonOver(STBButton* button);
  void removeToolTuiSong();
  void clickToolTuiSong();

  int getOfferKind() const { return kind_; }
  // Diamonds: price list entry 1 for bullets, 0 for double cubes.
  static int priceOf(int kind);
  int getPrice() const { return priceOf(kind_); }
  static std::string backgroundOf(int kind);

 private:
  // Gone, its pictures released and the main layer back, without any request.
  void closeOffer();

  int kind_ = OFFER_ZIDAN;
  bool closed_ = false;
};
