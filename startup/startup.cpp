// The start-up sequence: an executable on a read-only medium starts its copy in the system
// directory instead; the temporary copy "temp0a0.exe" replaces an executable and restarts it
// with "deltemp", and the restarted executable deletes the temporary copy.
#include "startup/startup.h"

#include <chrono>
#include <thread>
#include <vector>

#include "interpreter/text.h"
#include "platform/platform_error.h"
#include "startup/script.h"

namespace zr {

namespace {

// The running executable's full path split at its last delimiter: the directory keeps the
// delimiter, the name is the rest.
struct OwnPlace {
  std::string path;
  std::string directory;
  std::string name;
};

OwnPlace FindOwnPlace(Interpreter& in) {
  OwnPlace place;
  place.path = in.platform.process.ExecutablePath();
  const size_t cut = place.path.find_last_of(in.platform.files.PathDelimiters());
  const size_t nameStart = cut == std::string::npos ? 0 : cut + 1;
  place.directory = place.path.substr(0, nameStart);
  place.name = place.path.substr(nameStart);
  return place;
}

void MakeOwnDirectoryCurrent(Interpreter& in, const OwnPlace& place) {
  if (!place.directory.empty()) in.platform.files.ChangeDirectory(place.directory);
}

}  // namespace

// The wait ends by the tick alone; between two looks at the tick the pending events are
// handled and the thread rests for a millisecond, so the wait does not spin.
void WaitWithEvents(Interpreter& in, std::uint64_t milliseconds) {
  const std::uint64_t start = in.platform.clock.TickMilliseconds();
  while (in.platform.clock.TickMilliseconds() - start < milliseconds) {
    in.platform.toolkit.ProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void WriteBytesTo(Interpreter& in, std::string_view bytes, const std::string& path) {
  if (bytes.empty()) return;
  MakeOwnDirectoryCurrent(in, FindOwnPlace(in));
  in.platform.files.WriteExecutable(path, bytes);
}

void WriteImageTo(Interpreter& in, const std::string& path) {
  if (in.state.OwnImage.empty()) ReadOwnImage(in);
  WriteBytesTo(in, in.state.OwnImage, path);
}

std::string RelaunchTarget(Interpreter& in, const std::string& name) {
  return in.platform.files.RelaunchPlaceFor(name).target;
}

// A deletion is tried at once and then every 10 milliseconds until it succeeds. It ends
// without an error when the file is not there (any more), and gives up after
// kDeletionGiveUpMilliseconds of the tick with the reason of the last refusal.
void DeleteRetrying(Interpreter& in, const std::string& path) {
  Files& files = in.platform.files;
  const std::uint64_t start = in.platform.clock.TickMilliseconds();
  for (;;) {
    if (!files.Exists(path)) return;
    try {
      files.DeleteFile(path);
      return;
    } catch (const PlatformError& refusal) {
      if (in.platform.clock.TickMilliseconds() - start >= kDeletionGiveUpMilliseconds)
        throw PlatformError("Cannot delete " + path + ": " + refusal.Message());
    }
    if (files.IsReadOnly(path)) files.SetReadOnly(path, false);
    WaitWithEvents(in, kDeletionRetryMilliseconds);
  }
}

// 1. The executable's directory becomes the current directory.
// 2. An executable with the read-only attribute: with the relaunch flag zero nothing more is
//    done; otherwise the attribute is flipped off, and if it stays (a read-only medium) the
//    copy in the system directory is started, written first when it is not there yet.
// 3. With "deltemp" (exactly so) as first argument, "temp0a0.exe" in the current directory
//    is deleted.
// 4. An executable named "TEMP0A0.EXE" in any letter case is the temporary copy: it
//    replaces the executable named by its first argument and starts it with "deltemp".
bool StartupSequence(Interpreter& in) {
  Files& files = in.platform.files;
  Shell& shell = in.platform.shell;
  const OwnPlace own = FindOwnPlace(in);
  MakeOwnDirectoryCurrent(in, own);

  if (files.IsReadOnly(own.path)) {
    if (in.platform.process.RelaunchFlag() == 0) return false;
    // The attribute is set, so flipping it clears it.
    files.SetReadOnly(own.path, false);
    if (files.IsReadOnly(own.path)) {
      const RelaunchPlace place = files.RelaunchPlaceFor(own.name);
      const std::string& target = place.target;
      if (!files.Exists(target)) {
        try {
          files.CreateDirectory(place.directory);
        } catch (const PlatformError&) {
          // It may exist already; writing the copy tells whether it can be used.
        }
        WriteImageTo(in, target);
      }
      shell.Open(target, "", "", WindowMode::Normal);
      return true;
    }
  }

  const std::vector<std::string> arguments = in.platform.process.Arguments();
  if (!arguments.empty() && arguments[0] == "deltemp") DeleteRetrying(in, "temp0a0.exe");

  if (UpperAscii(own.name) == "TEMP0A0.EXE") {
    const std::string replaced = arguments.empty() ? std::string() : arguments[0];
    ReadOwnImage(in);
    DeleteRetrying(in, replaced);
    WriteBytesTo(in, in.state.OwnImage, replaced);
    shell.Open(replaced, "deltemp", "", WindowMode::Normal);
    return true;
  }
  return false;
}

}  // namespace zr
