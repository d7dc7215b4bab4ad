// "@datetime": each of the lower-case letters d, h, m, n, s, t and y selects a part of the
// local date and time, the number of times it is written selects the form, and every other
// character of the pattern is copied.
#include "functions/datetime.h"

#include <array>
#include <cstdint>

#include "interpreter/text.h"

namespace zr::datetime {

namespace {

constexpr std::string_view kLetters = "dhmnsty";

constexpr std::array<std::string_view, 12> kShortMonths = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 12> kFullMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

std::string Number(int value) { return std::to_string(value); }

// Two digits at least: a "0" goes in front of 0 to 9.
std::string TwoDigits(int value) {
  std::string text = value >= 0 && value < 10 ? "0" : "";
  return text += Number(value);
}

std::string MonthName(const std::array<std::string_view, 12>& names, int month) {
  if (month < 1 || month > 12) return {};
  return std::string(names[static_cast<size_t>(month - 1)]);
}

// The 12-hour time: the hour above 12 loses 12, so the hour after midnight is 0 and the
// hour after noon 12; minutes and seconds have no leading zero; " pm" from noon on.
std::string TwelveHour(const LocalTime& now, bool withSeconds) {
  std::string text = Number(now.hour > 12 ? now.hour - 12 : now.hour) + ":" + Number(now.minute);
  if (withSeconds) text.append(":").append(Number(now.second));
  return text + (now.hour >= 12 ? " pm" : " am");
}

// The value that [letter] written [count] times stands for; counts not listed write nothing.
std::string Value(Clock& clock, char letter, std::int64_t count) {
  const LocalTime now = clock.Now();
  switch (letter) {
    case 'd':
      if (count == 1) return Number(now.day);
      if (count == 2) return TwoDigits(now.day);
      break;
    case 'm':
      if (count == 1) return Number(now.month);
      if (count == 2) return TwoDigits(now.month);
      if (count == 3) return MonthName(kShortMonths, now.month);
      if (count == 4) return MonthName(kFullMonths, now.month);
      break;
    case 'y': {
      // Two y's: the third and fourth characters of the year in decimal.
      const std::string year = Number(now.year);
      if (count == 2) return year.size() > 2 ? year.substr(2, 2) : std::string();
      if (count == 4) return year;
      break;
    }
    case 'h':
      if (count == 1) return Number(now.hour);
      if (count == 2) return TwoDigits(now.hour);
      break;
    case 'n':
      if (count == 2) return Number(now.minute);
      break;
    case 's':
      if (count == 2) return Number(now.second);
      break;
    case 't':
      if (count == 1) return TwelveHour(now, false);
      if (count == 2) return TwelveHour(now, true);
      break;
    default: break;
  }
  return {};
}

}  // namespace

// A letter not yet used becomes pending and counts one more; a later letter takes its place
// before its value is written. An ordinary character, or the end of the pattern, writes the
// pending letter's value where the letter stands and uses the letter up: each letter takes
// effect once per call, and a used letter is neither counted nor copied again.
std::string Datetime(Clock& clock, std::string_view pattern) {
  std::array<bool, kLetters.size()> used{};
  std::array<std::int64_t, kLetters.size()> count{};
  size_t pending = std::string_view::npos;
  std::string result;

  const auto writePending = [&] {
    if (pending == std::string_view::npos) return;
    result += Value(clock, kLetters[pending], count[pending]);
    used[pending] = true;
    pending = std::string_view::npos;
  };

  for (const char c : TrimSpaces(pattern)) {
    const size_t letter = kLetters.find(c);
    if (letter != std::string_view::npos) {
      if (used[letter]) continue;
      pending = letter;
      ++count[letter];
    } else {
      writePending();
      result += c;
    }
  }
  writePending();
  return result;
}

}  // namespace zr::datetime
