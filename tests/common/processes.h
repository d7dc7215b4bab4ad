// Programs the tests start and watch: started with extra environment entries, waited for
// with a patience, their standard output captured, killed when they outstay it.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zr::test {

// Environment entries added to (or replacing those of) the test's own environment.
using Environment = std::map<std::string, std::string>;

// How long a test waits for a started program by default.
inline constexpr std::chrono::seconds kPatience{20};

// A started program. Destroying it neither waits for it nor ends it.
class Started {
 public:
  struct Handle;
  explicit Started(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}
  // Whether the program could be started at all.
  bool valid() const { return handle_ != nullptr; }
  // Its exit status once it has ended within [patience]; nothing when it has not (it is then
  // killed) or could not be started.
  std::optional<int> Wait(std::chrono::milliseconds patience = kPatience);
  // Whether it is still running.
  bool Running() const;
  // Ends it at once and waits for its end.
  void Kill();

 private:
  std::shared_ptr<Handle> handle_;
};

// Starts [program] with [arguments] (after the program's own name) and [extra] entries in
// its environment. When the file [output] is named, standard output goes there, and standard
// error too with [errorsToo] (else nowhere).
Started Launch(const std::string& program, const std::vector<std::string>& arguments,
               const Environment& extra = {}, const std::string& output = {},
               bool errorsToo = false);
// Launch, then Wait.
std::optional<int> RunToEnd(const std::string& program, const std::vector<std::string>& arguments,
                            const Environment& extra = {});

// What a program run to its end wrote on standard output (with [errorsToo] on standard
// error as well), and its exit status (-1 when it did not end within the patience).
struct Captured {
  int status = -1;
  std::string out;
};
Captured Capture(const std::string& program, const std::vector<std::string>& arguments,
                 bool errorsToo = false, const Environment& extra = {});

}  // namespace zr::test
