// Programs the tests start and watch: started with extra environment entries, waited for
// with a patience, their standard output captured, killed when they outstay it.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// A started program whose standard input and output are pipes the test holds: the test
// writes what the program reads and reads what it writes, as an editor talks to a server.
// Standard error goes nowhere. Destroying it closes the program's input, waits for its end
// within the patience and kills it when it outstays it.
class Conversation {
 public:
  Conversation(const std::string& program, const std::vector<std::string>& arguments);
  ~Conversation();
  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;
  // Whether the program could be started at all.
  bool valid() const;
  // Writes [bytes] to the program's standard input; false when they cannot be written (the
  // program has ended).
  bool Send(std::string_view bytes);
  // Closes the program's standard input: it reads the end of its input.
  void CloseInput();
  // The first [n] bytes the program has written and the test not yet taken, once they are
  // there within [patience]; nothing when the program ends first or takes longer.
  std::optional<std::string> Receive(std::size_t n, std::chrono::milliseconds patience = kPatience);
  // The bytes up to and including the first [end], likewise.
  std::optional<std::string> ReceiveThrough(std::string_view end,
                                            std::chrono::milliseconds patience = kPatience);
  // Its exit status once it has ended within [patience] (it is killed otherwise).
  std::optional<int> Wait(std::chrono::milliseconds patience = kPatience);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace zr::test
