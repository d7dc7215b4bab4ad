// A value as evaluation gives it: a text, or a whole number whose text is made only when it
// is needed. Every value is a text to the script; a number is the text of its decimal
// digits, so that nothing a script can see depends on which of the two a value is.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/text.h"

namespace zr {

class Value {
 public:
  // What is known of a value's text beforehand, as a set of these bits: it passes the numeric
  // test (IsNumericText), it converts by the integer conversion (ToInteger) to the value's
  // number, and it is that number's decimal digits. A number has all three.
  using Facts = std::uint8_t;
  static constexpr Facts kNumeric = 1, kConverts = 2, kWhole = 4;
  static constexpr Facts kAllFacts = kNumeric | kConverts | kWhole;

  Value() = default;
  ~Value() {
    if (hasOwn_) OwnText().~basic_string();
  }
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;

  // A view of [text] (a variable's value or the script's text), which stays as it is while
  // the value is used.
  void SetView(std::string_view text) {
    kind_ = Kind::View;
    view_ = text;
    facts_ = 0;
  }
  // A view of [text], of which [facts] are known, with [number] the number it converts to
  // when it converts.
  void SetKnownView(std::string_view text, Facts facts, std::int32_t number) {
    kind_ = Kind::View;
    view_ = text;
    facts_ = facts | kKnown;
    number_ = number;
  }
  // The whole number [number].
  void SetNumber(std::int32_t number) {
    kind_ = Kind::Number;
    facts_ = kAllFacts | kKnown;
    number_ = number;
    digits_ = 0;
  }
  // A text of the value's own, emptied, for the caller to fill.
  std::string& Own() {
    std::string& text = MakeOwn();
    text.clear();
    return text;
  }
  // [text] as the value's own text.
  void SetOwn(std::string&& text) { MakeOwn() = std::move(text); }

  bool IsNumber() const { return kind_ == Kind::Number; }
  bool IsOwn() const { return kind_ == Kind::Own; }
  // The text of the value; a number's decimal digits are written on first need.
  std::string_view Text() {
    switch (kind_) {
      case Kind::View: return view_;
      case Kind::Own: return OwnText();
      case Kind::Number: break;
    }
    if (digits_ == 0)
      digits_ = static_cast<std::uint8_t>(
          std::to_chars(digit_, digit_ + sizeof digit_, number_).ptr - digit_);
    return std::string_view(digit_, digits_);
  }
  // Whether the text passes IsNumericText.
  bool Numeric() {
    if ((facts_ & kNumeric) != 0) return true;
    if ((facts_ & kKnown) != 0) return false;
    return NumericText();
  }
  // The text by the integer conversion (ToInteger), which throws as it does.
  std::int32_t Integer() {
    if ((facts_ & kConverts) != 0) return number_;
    return IntegerOfText();
  }
  // Whether the text is known to be the decimal digits of a whole number, Whole().
  bool IsWhole() const { return (facts_ & kWhole) != 0; }
  std::int32_t Whole() const { return number_; }
  // Moves the value's own text out; for a value that IsOwn.
  std::string TakeOwn() { return std::move(OwnText()); }

 private:
  enum class Kind : std::uint8_t { View, Number, Own };

  std::string& OwnText() { return *std::launder(reinterpret_cast<std::string*>(own_)); }
  // Numeric and Integer where nothing is known beforehand: from the text.
  [[gnu::noinline]] bool NumericText() { return IsNumericText(Text()); }
  [[gnu::noinline]] std::int32_t IntegerOfText() { return ToInteger(Text()); }
  // The own text, made on first need and kept for the value's next own text.
  std::string& MakeOwn() {
    if (!hasOwn_) {
      new (own_) std::string();
      hasOwn_ = true;
    }
    kind_ = Kind::Own;
    facts_ = 0;
    return OwnText();
  }

  // The members that a kind of value does not use stay unset.
  Kind kind_ = Kind::View;
  // What is known of the text, with kKnown when anything is (a number, or a view whose facts
  // were known beforehand); nothing is known of an own text. No other bit is set without
  // kKnown.
  static constexpr Facts kKnown = 8;
  Facts facts_ = 0;
  bool hasOwn_ = false;
  std::uint8_t digits_;
  std::int32_t number_;
  char digit_[11];
  std::string_view view_;
  alignas(std::string) unsigned char own_[sizeof(std::string)];
};

// The values of the calls being evaluated, one frame of four per level of nesting, kept
// from one call to the next so that nothing is made anew for a call and the values' own
// texts keep their buffers.
class ValueFrames {
 public:
  static constexpr std::size_t kFrameSize = 4;
  // The frame of a call, taken until it ends.
  class Frame {
   public:
    [[gnu::always_inline]] explicit Frame(ValueFrames& frames) : frames_(frames) {
      if (frames.depth_ == frames.made_) [[unlikely]]
        frames.Grow();
      values_ = frames.frames_[frames.depth_++]->data();
    }
    [[gnu::always_inline]] ~Frame() { --frames_.depth_; }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    Value* values() const { return values_; }

   private:
    ValueFrames& frames_;
    Value* values_;
  };

 private:
  // A frame more.
  [[gnu::noinline]] void Grow() {
    frames_.push_back(std::make_unique<std::array<Value, kFrameSize>>());
    made_ = frames_.size();
  }

  std::vector<std::unique_ptr<std::array<Value, kFrameSize>>> frames_;
  std::size_t made_ = 0;
  std::size_t depth_ = 0;
};

}  // namespace zr
