// zrtool: the script author's tool.
#include <iostream>
#include <string>
#include <vector>

#include "platform/host.h"
#include "tools/zrtool/pack.h"
#include "tools/zrtool/runner.h"

namespace {

constexpr const char* kUsage =
    "usage: zrtool COMMAND ...\n"
    "  zrtool pack SCRIPT OUTPUT [--embed] [--no-relaunch] [--runtime RUNTIME]\n"
    "                              copy the runtime to OUTPUT and write the scrambled\n"
    "                              script file beside it (OUTPUT's base name + .dll)\n"
    "  zrtool unpack FILE          print the plain lines of a script file or of an\n"
    "                              executable's embedded script\n"
    "  zrtool run SCRIPT           run a plain script in the real window, from a\n"
    "                              temporary package\n"
    "  zrtool test SCRIPT [ACTION]...\n"
    "                              run a plain script headless and print the transcript\n"
    "  zrtool COMMAND --help       help on one command\n"
    "  zrtool --version            print zrtool's version\n";

constexpr const char* kTestUsage =
    "usage: zrtool test SCRIPT [ACTION]...\n"
    "Runs the plain SCRIPT as the runtime would, without a display, and prints one line\n"
    "for everything a person would have seen. Actions, in order, after the first run:\n"
    "  --click NAME          click the button NAME\n"
    "  --type NAME=TEXT      type TEXT into the edit field or combo box NAME\n"
    "  --select NAME=INDEX   select item INDEX (0-based, -1 clears) of a list or combo box\n"
    "  --check NAME=0|1      untick or tick the check box or radio button NAME\n"
    "  --answer WORD|=TEXT   answer the next prompt: ok, cancel, yes, no, or =TEXT\n"
    "  --dump                print the window and every control\n"
    "Exit status: the script's own (0, or 1 after an application error); 2 for a usage error.\n";

constexpr const char* kPackUsage =
    "usage: zrtool pack SCRIPT OUTPUT [--embed] [--no-relaunch] [--runtime RUNTIME]\n"
    "Copies the runtime to OUTPUT and writes the scrambled script file beside it.\n"
    "  --embed         also embed the script inside OUTPUT (the file beside it still wins)\n"
    "  --no-relaunch   never relaunch from a read-only medium: OUTPUT runs in place there\n"
    "                  (as built, the runtime copies itself to the system directory and\n"
    "                  starts that copy when it finds itself on a read-only medium)\n"
    "  --runtime RUNTIME\n"
    "                  the runtime to copy, such as a zr.exe built for Windows (default:\n"
    "                  $ZR_RUNTIME, else the zr beside zrtool)\n";

constexpr const char* kRunUsage =
    "usage: zrtool run SCRIPT\n"
    "Packs the plain SCRIPT into a temporary directory (relaunch off), runs it in the real\n"
    "window, waits for it to end and removes the package again. The script's current\n"
    "directory is that temporary directory. Exit status: the script's own.\n";

constexpr const char* kUnpackUsage =
    "usage: zrtool unpack FILE\n"
    "Prints the plain lines of a script file, or of the script embedded in an executable.\n";

int Usage(const std::string& message) {
  std::cerr << "zrtool: " << message << "\n" << kUsage;
  return 2;
}

bool WantsHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (arg == "--help" || arg == "-h") return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  zr::UseBinaryStandardStreams();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command given");
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "--version") {
    std::cout << "zrtool " ZR_VERSION "\n";
    return 0;
  }
  if (command == "test") {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
      std::cout << kTestUsage;
      return 0;
    }
    if (args.empty()) {
      std::cerr << "zrtool test: no SCRIPT given\n" << kTestUsage;
      return 2;
    }
    const std::string script = args[0];
    args.erase(args.begin());
    return zr::RunTest(script, args, std::cout, std::cerr);
  }
  if (command == "pack") {
    if (WantsHelp(args)) {
      std::cout << kPackUsage;
      return 0;
    }
    zr::PackOptions options;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      if (arg == "--embed") {
        options.embed = true;
      } else if (arg == "--no-relaunch") {
        options.noRelaunch = true;
      } else if (arg == "--runtime") {
        if (i + 1 == args.size() || args[i + 1].empty()) {
          std::cerr << "zrtool pack: --runtime needs the runtime's path\n" << kPackUsage;
          return 2;
        }
        options.runtime = args[++i];
      } else if (arg.starts_with("--")) {
        std::cerr << "zrtool pack: unknown option " << arg << "\n" << kPackUsage;
        return 2;
      } else {
        files.push_back(arg);
      }
    }
    if (files.size() != 2) {
      std::cerr << "zrtool pack: SCRIPT and OUTPUT are needed\n" << kPackUsage;
      return 2;
    }
    return zr::Pack(files[0], files[1], options, std::cerr);
  }
  if (command == "run") {
    if (WantsHelp(args)) {
      std::cout << kRunUsage;
      return 0;
    }
    if (args.size() != 1) {
      std::cerr << "zrtool run: one SCRIPT is needed\n" << kRunUsage;
      return 2;
    }
    return zr::RunScript(args[0], std::cerr);
  }
  if (command == "unpack") {
    if (WantsHelp(args)) {
      std::cout << kUnpackUsage;
      return 0;
    }
    if (args.size() != 1) {
      std::cerr << "zrtool unpack: one FILE is needed\n" << kUnpackUsage;
      return 2;
    }
    return zr::Unpack(args[0], std::cout, std::cerr);
  }
  return Usage("unknown command " + command);
}
