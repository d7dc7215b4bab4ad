// The table of command words, which no transcript shows: every row prepares only fields it
// cuts. The loop's behaviour is shown by the transcripts in tests/scripts/core.
#include <gtest/gtest.h>

#include "run/commands.h"

namespace zr {
namespace {

TEST(Interpreter, CommandTableRowsAreWellFormed) {
  for (const CommandRow& row : CommandTable()) {
    EXPECT_LE(row.fieldCount, 6) << row.word;
    for (const Prepare& step : row.steps) {
      EXPECT_GE(step.field, 1) << row.word;
      EXPECT_LE(step.field, row.fieldCount) << row.word;
    }
  }
}

}  // namespace
}  // namespace zr
