// The trace of zrtool test: each line a run carries out, as "trace: SCRIPT:LINE: TEXT", and
// after it one "trace:   CHANGE" line per thing it changed, found by comparing what a script
// can see (variables, named lists, the window and its controls, the open ini file) after the
// line with what it saw before, and told of the files by the observed file services.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/zrtool/observed_files.h"
#include "tools/zrtool/runner.h"

namespace zr {

// Which lines count as carried out: every line the run reaches while it carries lines out,
// except an empty line and a label line (which ends a section or the run from the top), and
// the line that
// turns carrying out on (an "else" or "end" of a live block whose branch runs next, or the
// label line where a button's section starts), which is known only once the next line comes
// and is written then. Lines passed over are not written.
class Trace final : public RunWatcher, public FileObserver {
 public:
  // Writes to [out], naming the script [shown] as the command line named it.
  Trace(std::ostream& out, std::string shown);
  ~Trace() override;

  void RunStarts(Interpreter& in, std::string_view label) override;
  void RunEnds(Interpreter& in) override;
  void Before(Interpreter& in, std::int32_t index, bool running) override;
  void After(Interpreter& in, std::int32_t index) override;
  void FileChanged(std::string change) override;

 private:
  struct Seen;
  // Writes the line of [index].
  void WriteLine(Interpreter& in, std::int32_t index);
  // Writes what the line carried out changed, and takes the state as it is now.
  void WriteChanges(Interpreter& in);

  std::ostream& out_;
  std::string shown_;
  std::unique_ptr<Seen> seen_;
  // The line passed over just before, which turned the run on when the next line is carried
  // out; -1 for none.
  std::int32_t passedOver_ = -1;
  // Whether a line is being carried out, and what it changed in the files so far.
  bool carrying_ = false;
  std::vector<std::string> fileChanges_;
};

}  // namespace zr
