// The call of a routine from a row of the function table, made from the routine's own
// signature at compile time: a routine takes the context it needs (Interpreter&, Clock&)
// and then its prepared arguments in the row's order, as texts, integers or reals.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "expressions/functions.h"
#include "platform/clock.h"

namespace zr {

namespace routine_call {

// How a routine's parameter of type P is filled: from the context, or from the prepared
// argument at a position. A parameter of any other type does not compile.
template <typename P>
struct Param;

template <>
struct Param<Interpreter&> {
  static constexpr bool kArgument = false;
  static Interpreter& From(Interpreter& in, const FnArgs&, std::size_t) { return in; }
};
template <>
struct Param<Clock&> {
  static constexpr bool kArgument = false;
  static Clock& From(Interpreter& in, const FnArgs&, std::size_t) { return in.platform.clock; }
};
template <>
struct Param<std::string_view> {
  static constexpr bool kArgument = true;
  static constexpr Conv kConv = Conv::Text;
  static std::string_view From(Interpreter&, const FnArgs& a, std::size_t i) {
    return a.value[i]->Text();
  }
};
// A text taken as the value it is, for a routine that can use a whole number that travels
// as one.
template <>
struct Param<Value&> {
  static constexpr bool kArgument = true;
  static constexpr Conv kConv = Conv::Text;
  static Value& From(Interpreter&, const FnArgs& a, std::size_t i) { return *a.value[i]; }
};
template <>
struct Param<std::int32_t> {
  static constexpr bool kArgument = true;
  static constexpr Conv kConv = Conv::Integer;
  static std::int32_t From(Interpreter&, const FnArgs& a, std::size_t i) { return a.integer[i]; }
};
template <>
struct Param<Real> {
  static constexpr bool kArgument = true;
  static constexpr Conv kConv = Conv::Real;
  static Real From(Interpreter&, const FnArgs& a, std::size_t i) { return Real{a.real[i]}; }
};

// The result code that a routine's return type R stands for, and how a result of that type
// is written: a text as it is, an integer as the number (its decimal digits), a real with
// width 2 and 2 decimals.
template <typename R>
struct Result;
template <>
struct Result<std::string> {
  static constexpr ResultCode kCode = ResultCode::Text;
  static void Write(std::string&& text, Value& result) { result.SetOwn(std::move(text)); }
};
template <>
struct Result<std::int32_t> {
  static constexpr ResultCode kCode = ResultCode::Decimal;
  static void Write(std::int32_t number, Value& result) { result.SetNumber(number); }
};
template <>
struct Result<Real> {
  static constexpr ResultCode kCode = ResultCode::TwoDecimals;
  static void Write(Real real, Value& result) { result.SetOwn(FormatReal(2, 2, real)); }
};

template <auto F, typename Signature = decltype(F)>
struct Adapter;

template <auto F, typename R, typename... P>
struct Adapter<F, R (*)(P...)> {
  static constexpr std::size_t kCount = sizeof...(P);
  static constexpr std::array<bool, kCount> kArgument{Param<P>::kArgument...};

  // For each parameter, the position of the prepared argument it takes.
  static constexpr std::array<std::size_t, kCount> kPosition = [] {
    std::array<std::size_t, kCount> position{};
    std::size_t next = 0;
    for (std::size_t i = 0; i < kCount; ++i) {
      position[i] = next;
      if (kArgument[i]) ++next;
    }
    return position;
  }();

  template <typename Q>
  static constexpr Conv ConvOf() {
    if constexpr (Param<Q>::kArgument)
      return Param<Q>::kConv;
    else
      return Conv::Text;
  }
  static constexpr std::array<Conv, kCount> kConv{ConvOf<P>()...};

  // The conversion of each argument the routine takes, in order.
  static constexpr FixedList<Conv, kMaxArgs> kTakes = [] {
    FixedList<Conv, kMaxArgs> takes;
    for (std::size_t i = 0; i < kCount; ++i)
      if (kArgument[i]) takes.Append(kConv[i]);
    return takes;
  }();

  static constexpr ResultCode kGives = Result<R>::kCode;

  static void Call(Interpreter& in, const FnArgs& a, Value& result) {
    Invoke(in, a, result, std::index_sequence_for<P...>{});
  }
  template <std::size_t... I>
  static void Invoke([[maybe_unused]] Interpreter& in, [[maybe_unused]] const FnArgs& a,
                     Value& result, std::index_sequence<I...>) {
    Result<R>::Write(F(Param<P>::From(in, a, kPosition[I])...), result);
  }
};

// The routine that works [op] on two whole numbers (OnWholes).
template <WholeOp op>
std::int32_t Wholes(std::int32_t a, std::int32_t b) {
  return OnWholes(op, a, b);
}

}  // namespace routine_call

// The row's call of the routine [F], with what [F] takes and gives; [W], for a routine
// that takes its arguments as values, is the operation that gives what it gives for two whole
// numbers.
template <auto F, WholeOp W = WholeOp::None>
inline constexpr RoutineRef Call{&routine_call::Adapter<F>::Call, routine_call::Adapter<F>::kTakes,
                                 routine_call::Adapter<F>::kGives, W};
// The row's call of the routine that works [op] on two whole numbers, and that operation.
template <WholeOp op>
inline constexpr RoutineRef OnWholesCall = Call<&routine_call::Wholes<op>, op>;

}  // namespace zr
