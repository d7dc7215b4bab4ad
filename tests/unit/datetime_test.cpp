// @datetime against a fixed clock: the forms of each letter, the placement of values, and the
// rule that each letter takes effect once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "functions/datetime.h"

namespace zr {
namespace {

// A clock that always shows the same moment, and counts how often it is read.
class CountingClock : public Clock {
 public:
  explicit CountingClock(LocalTime t) : time_(t) {}
  std::uint64_t TickMilliseconds() override { return 0; }
  LocalTime Now() override {
    ++reads;
    return time_;
  }
  int reads = 0;

 private:
  LocalTime time_;
};

struct Case {
  LocalTime time;
  std::string pattern;
  std::string expected;
};

constexpr LocalTime kWinter{2026, 12, 20, 15, 7, 5};
constexpr LocalTime kMarch{2026, 3, 5, 9, 5, 0};
constexpr LocalTime kMillennium{2000, 1, 1, 0, 30, 0};

TEST(Datetime, LettersAndCounts) {
  const std::vector<Case> cases = {
      // Values stand where their letters stand; the last one is written at the end.
      {kWinter, "mm/dd/yyyy", "12/20/2026"},
      {kMarch, "mm/dd/yyyy", "03/05/2026"},
      {kMarch, "m/d/yy", "3/5/26"},
      {kMarch, "dd.mm.yyyy", "05.03.2026"},
      {kMarch, "d", "5"},
      {kMarch, "ddd.", "."},
      // Month names.
      {kMarch, "mmm yyyy", "Mar 2026"},
      {kWinter, "mmmm", "December"},
      {kMarch, "mmmmm-yyyy", "-2026"},
      // Years: only two or four y's write anything.
      {kMillennium, "yy", "00"},
      {kMillennium, "yyyy", "2000"},
      {kMillennium, "y.", "."},
      {kMillennium, "yyy.", "."},
      // Hours, minutes, seconds: n and s have no leading zero and need two letters.
      {kWinter, "hh", "15"},
      {kWinter, "h", "15"},
      {kMarch, "h:nn", "9:5"},
      {kMarch, "hh", "09"},
      {kWinter, "hh:nn:ss", "15:7:5"},
      {kWinter, "n.s", "."},
      // The 12-hour clock.
      {kWinter, "t", "3:7 pm"},
      {kWinter, "tt", "3:7:5 pm"},
      {{2026, 1, 1, 12, 30, 0}, "t", "12:30 pm"},
      {{2026, 1, 1, 0, 30, 0}, "t", "0:30 am"},
      {{2026, 1, 1, 11, 59, 0}, "t", "11:59 am"},
      // Upper case and other characters are copied; outer blanks go.
      {kWinter, "MM YYYY", "MM YYYY"},
      {kWinter, "  ABC-42  ", "ABC-42"},
      {kWinter, "", ""},
      {kWinter, "   ", ""},
  };
  for (const Case& c : cases) {
    CountingClock clock(c.time);
    EXPECT_EQ(datetime::Datetime(clock, c.pattern), c.expected) << "pattern [" << c.pattern << "]";
  }
}

TEST(Datetime, EachLetterOnceAndPendingLetters) {
  const std::vector<Case> cases = {
      // A used letter is neither counted nor copied.
      {kWinter, "mm/mm/", "12//"},
      {kWinter, "yyyy yyyy", "2026 "},
      // A letter followed directly by another loses its turn.
      {kWinter, "mnn/", "7/"},
      {kWinter, "yyyymmdd", "20"},
      // A letter that lost its turn is not used up: it counts on when it comes back.
      {kMarch, "mn/m/", "/03/"},
  };
  for (const Case& c : cases) {
    CountingClock clock(c.time);
    EXPECT_EQ(datetime::Datetime(clock, c.pattern), c.expected) << "pattern [" << c.pattern << "]";
  }
}

TEST(Datetime, ClockIsReadForEachValueWritten) {
  CountingClock clock(kWinter);
  EXPECT_EQ(datetime::Datetime(clock, "dd.mm.yyyy hh:nn"), "20.12.2026 15:7");
  EXPECT_EQ(clock.reads, 5);
  CountingClock idle(kWinter);
  EXPECT_EQ(datetime::Datetime(idle, "ABC"), "ABC");
  EXPECT_EQ(idle.reads, 0);
}

TEST(Datetime, LongPatternsAndOddClockValues) {
  CountingClock clock({99, 13, 0, 0, 0, 0});
  // A month outside 1 to 12 has no name; a year of two digits has no third character.
  EXPECT_EQ(datetime::Datetime(clock, "mmm/yy/"), "//");
  EXPECT_EQ(datetime::Datetime(clock, "mmmm/yyyy"), "/99");
  CountingClock winter(kWinter);
  EXPECT_EQ(datetime::Datetime(winter, std::string(100000, 'm') + "/"), "/");
}

}  // namespace
}  // namespace zr
