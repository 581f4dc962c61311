#pragma once
// Anything a ProgressTo action can drive.
namespace eng {
class PercentageTarget {
 public:
  virtual ~PercentageTarget() = default;
  virtual void setPercentage(float percent) = 0;  // 0..100
  virtual float getPercentage() const = 0;
};
}  // namespace eng
