// A flag held set for the length of a scope, as the toolkits hold "a run is going on" and
// "the view is changing its widget".
#pragma once

namespace zr {

// Holds [flag] set for as long as it lives, and gives it its old value back after.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = old_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool old_;
};

}  // namespace zr
