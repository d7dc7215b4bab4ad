// zrtool: the script author's tool. Built twice: zrtool without a toolkit, which hands a
// preview and a screenshot to the part that draws, and that part (ZR_TOOL_DRAWS), which is
// the same tool with the Qt toolkit (zrtool-qt, also ZR_TOOL_PREVIEWS) or with the native
// Windows one (zrtool-win32).
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "tools/lsp/server.h"
#include "tools/zrtool/check.h"
#include "tools/zrtool/debug_adapter.h"
#include "tools/zrtool/drawing_tool.h"
#include "tools/zrtool/pack.h"
#include "tools/zrtool/runner.h"
#ifndef _WIN32
#include "tools/zrtool/preview.h"
#endif
#ifdef ZR_TOOL_DRAWS
#include "tools/zrtool/screenshot.h"
#endif
#ifdef ZR_TOOL_PREVIEWS
#include "tools/zrtool/preview_window.h"
#endif

namespace {

// Reads the command line, checks the words of the command it names and hands the work to that
// command's function, whose result becomes the exit status. Each command's branch in main prints
// its help on standard output with status 0, or tells a usage error on standard error with status
// 2, before any work starts. A test with a screenshot takes a longer way: TakeScreenshotOption
// lifts the picture's path out of the words, and TestWithScreenshot either runs and draws in this
// process or, in the build without a toolkit, gives the untouched words to the drawing program
// through RunInDrawingTool.
constexpr const char* kUsage =
    "usage: zrtool COMMAND ...\n"
    "  zrtool check SCRIPT...      read plain scripts without running them and report what\n"
    "                              will fail (error) or is likely wrong (warning)\n"
    "  zrtool pack SCRIPT OUTPUT [--target TARGET | --runtime RUNTIME] [--embed]\n"
    "                   [--no-relaunch] [--force]\n"
    "                              check SCRIPT, copy the runtime to OUTPUT and write the\n"
    "                              scrambled script file beside it (OUTPUT's base name + .dll)\n"
    "  zrtool unpack FILE          print the plain lines of a script file or of an\n"
    "                              executable's embedded script\n"
    "  zrtool run SCRIPT           run a plain script in the real window, from a package\n"
    "                              beside it that is removed again\n"
    "  zrtool preview SCRIPT       show a plain script's window, run again whenever the\n"
    "                              script is saved, with the mouse's place and the control\n"
    "                              under it on a status line\n"
    "  zrtool test SCRIPT [ACTION | OPTION]...\n"
    "                              run a plain script headless and print the transcript;\n"
    "                              --screenshot OUT.png draws the window at the end\n"
    "  zrtool debug                serve the Debug Adapter Protocol on standard input and\n"
    "                              output: an editor runs a script headless, stopping at\n"
    "                              breakpoints\n"
    "  zrtool lsp                  the language server for editors, on standard input and\n"
    "                              output (Language Server Protocol)\n"
    "  zrtool COMMAND --help       help on one command\n"
    "  zrtool --version            print zrtool's version\n"
    "examples:\n"
    "  zrtool preview setup.zr\n"
    "  zrtool test setup.zr --select parts=1 --click install --screenshot setup.png\n";

// The actions and options shown here with a word of their own after them are also listed in
// kTakeArgument, apart from --screenshot itself; --strict, --dump and --trace[=FILE] stand alone.
// A new one that takes a word must be added in both places, or its argument could be mistaken for
// --screenshot.
constexpr const char* kTestUsage =
    "usage: zrtool test SCRIPT [ACTION | OPTION]...\n"
    "Runs the plain SCRIPT as the runtime would, without a display, and prints one line\n"
    "for everything a person would have seen. Actions, in order, after the first run:\n"
    "  --click NAME          click the button NAME\n"
    "  --type NAME=TEXT      type TEXT into the edit field or combo box NAME\n"
    "  --select NAME=INDEX   select item INDEX (0-based, -1 clears) of a list or combo box\n"
    "  --check NAME=0|1      untick or tick the check box or radio button NAME\n"
    "  --answer WORD|=TEXT   answer the next prompt: ok, cancel, yes, no, or =TEXT\n"
    "  --dump                print the window and every control\n"
    "Options, anywhere among the actions:\n"
    "  --strict              the exit status tells what went wrong: 3 after a script error,\n"
    "                        1 after an application error, 4 when an answer was left over\n"
    "  --timeout SECONDS     a run still going after SECONDS (wall time, such as 10 or 2.5)\n"
    "                        ends: \"timeout: SECONDS s at LINE\", then \"exit: 124\"\n"
    "  --trace[=FILE]        write each line carried out, and what it changed, to standard\n"
    "                        error or FILE (trace: SCRIPT:LINE: TEXT, then trace:   CHANGE)\n"
    "  --screenshot OUT.png  once the actions are done, draw the window as it stands through\n"
    "                        the real toolkit without a display and write it to OUT.png (the\n"
    "                        transcript stays the same)\n"
    "An answer that no prompt took is told on standard error (unused answer: WORD).\n"
    "Example: zrtool test setup.zr --click install --screenshot setup.png\n"
    "Exit status: the script's own (0, or 1 after an application error), or --strict's;\n"
    "124 after a timeout; 2 for a usage error or a screenshot that cannot be written.\n";

// The Windows build prints this too when asked for help, as main looks for --help before it
// refuses the command there.
constexpr const char* kPreviewUsage =
    "usage: zrtool preview SCRIPT\n"
    "Shows the window of the plain SCRIPT as the runtime runs it, and runs it again from the\n"
    "top, afresh, each time the script file is saved; the window keeps its place on the\n"
    "screen. Buttons run their labels as usual; a script error shows its box, and the\n"
    "preview waits for the next save. The status line under the window shows the mouse's\n"
    "top;left in the script's coordinates and the control under it: its kind, its name and\n"
    "the FILE:LINE of the line that made it.\n"
    "  F2                    a grid of 10 pixels over the window, then of 5, then none\n"
    "  Ctrl+click            print the FILE:LINE of the control clicked on standard output\n"
    "                        (an editor can jump there); the click does nothing else\n"
    "Closing the window or the status line ends the preview.\n"
    "Example: zrtool preview setup.zr\n";

// The targets named here are also written out in main's message for a wrong --target, while the
// test itself goes by zr::kPackTargets; the three must change together.
constexpr const char* kPackUsage =
    "usage: zrtool pack SCRIPT OUTPUT [--target TARGET | --runtime RUNTIME] [--embed]\n"
    "                   [--no-relaunch] [--force]\n"
    "Checks SCRIPT as zrtool check does (what it finds goes to standard error), copies the\n"
    "runtime to OUTPUT and writes the scrambled script file beside it. Missing directories\n"
    "of OUTPUT are made; each file is written beside its place and renamed into it, so a\n"
    "package that is running is no obstacle.\n"
    "  --target TARGET the system the program is for, whose installed runtime is copied:\n"
    "                  linux, windows (32-bit, for every Windows) or windows-x86_64\n"
    "                  (default: $ZR_RUNTIME, else this system's runtime)\n"
    "  --runtime RUNTIME\n"
    "                  the runtime to copy, a file that is a zr runtime\n"
    "  --embed         also embed the script inside OUTPUT (the file beside it still wins)\n"
    "  --no-relaunch   never relaunch from a read-only medium: OUTPUT runs in place there\n"
    "                  (as built, the runtime copies itself to the system directory and\n"
    "                  starts that copy when it finds itself on a read-only medium)\n"
    "  --force         pack even when the check finds errors\n"
    "A Windows program's OUTPUT ends in .exe. Exit status: 0 when packed, 1 when the check\n"
    "found errors, 2 for any other problem.\n";

constexpr const char* kRunUsage =
    "usage: zrtool run SCRIPT\n"
    "Packs the plain SCRIPT beside itself under a hidden name (relaunch off), runs it in the\n"
    "real window, waits for it to end and removes the package again. The program's current\n"
    "directory is the script's, so the files it names by relative paths are found as with\n"
    "zrtool test; where that directory takes no new file, the package runs from a temporary\n"
    "directory instead. Exit status: the script's own.\n";

constexpr const char* kCheckUsage =
    "usage: zrtool check SCRIPT...\n"
    "Reads each plain SCRIPT without running it, each line as the runtime compiles it, and\n"
    "prints what will fail when its line runs (FILE:LINE:COLUMN: error: ...) and what is\n"
    "likely wrong (FILE:LINE:COLUMN: warning: ...). COLUMN counts the bytes of the line from 1\n"
    "and points at the part the message is about. Relative file names are looked for beside\n"
    "the script. Exit status: 1 when an error was found, else 0; 2 for a usage error or a\n"
    "script that cannot be read.\n";

// Goes to standard output like the other help texts; no session has begun at that point, so it
// cannot mix with the protocol's messages.
constexpr const char* kDebugUsage =
    "usage: zrtool debug\n"
    "A debug adapter: reads the Debug Adapter Protocol's requests on standard input and writes\n"
    "its responses and events on standard output, for an editor that starts it. The launch\n"
    "request names the script (\"program\") and the actions after its first run (\"actions\",\n"
    "the words zrtool test takes: [\"--click\", \"install\"]), with \"stopOnEntry\" to stop at\n"
    "the first line, \"cwd\" for the directory a relative program is found from, and\n"
    "\"noDebug\" to run without stopping. The script runs as zrtool test runs it, its\n"
    "transcript lines coming as output events. Breakpoints go on lines and on labels (a\n"
    "breakpoint on a label line, or a function breakpoint named after the label, stops at the\n"
    "first line of that label's section); continue, next and stepIn (to the next line carried\n"
    "out), stepOut (to the next run), pause; the scopes show the variables, the named lists\n"
    "and the controls. Exit status: 0.\n";

constexpr const char* kLspUsage =
    "usage: zrtool lsp\n"
    "Serves an editor as a language server (the Language Server Protocol 3.17, JSON-RPC\n"
    "messages with Content-Length headers on standard input and output): the findings of\n"
    "zrtool check on open and on each change, completion, hover and signature help from the\n"
    "language reference, definitions, references and renames of labels, controls and lists,\n"
    "document symbols, folding, semantic tokens and the checker's fixes. Editors start it\n"
    "themselves; see the manual's page on editors. Exit status: 0 after shutdown and exit,\n"
    "else 1.\n";

constexpr const char* kUnpackUsage =
    "usage: zrtool unpack FILE\n"
    "Prints the plain lines of a script file, or of the script embedded in an executable.\n";

// For mistakes made before a command is recognised: none given, or an unknown one. A mistake
// within a known command is told by its own branch, in most cases with that command's own usage
// text. The 2 is returned so that main can pass it straight on.
int Usage(const std::string& message) {
  std::cerr << "zrtool: " << message << "\n" << kUsage;
  return 2;
}

// Finds the word at any place, so "zrtool pack a.zr out --help" prints the help and packs nothing.
// The test command does not use this, as its later words may be arguments of actions.
bool WantsHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (arg == "--help" || arg == "-h") return true;
  return false;
}

// Takes "--screenshot OUT.png" out of the words after SCRIPT into [path]; a message when it
// lacks its path or is given twice.
std::optional<std::string> TakeScreenshotOption(std::vector<std::string>& words,
                                                std::optional<std::string>& path) {
  // The words after which comes an argument, which is never taken for the option.
  constexpr std::string_view kTakeArgument[] = {"--click", "--type",   "--select",
                                                "--check", "--answer", "--timeout"};
  // The index has no step in the loop's head because the two cases move differently: an ordinary
  // word is passed over, while taking the option out brings the next word to the same index.
  for (size_t i = 0; i < words.size();) {
    if (words[i] != "--screenshot") {
      // An action is passed over together with its argument. With --click --screenshot
      // --screenshot a.png, i goes from 0 to 2, so the first --screenshot stays as the name to
      // click and the second is the option. When the argument is missing at the end, i lands past
      // the last word, the loop ends and the words are left as they were.
      i += std::find(std::begin(kTakeArgument), std::end(kTakeArgument), words[i]) !=
                   std::end(kTakeArgument)
               ? 2
               : 1;
      continue;
    }
    // Each path found is never empty, and the optional is filled only below, so a filled one here
    // means an earlier round took the option.
    if (path) return "--screenshot is given twice";
    // The size is tested first, as it guards the index in the other two tests. A word starting
    // with "--" is held to be the next option, not a path; a picture with such a name can be given
    // as ./--a.png.
    if (i + 1 == words.size() || words[i + 1].empty() || words[i + 1].starts_with("--"))
      return "--screenshot needs the path of the picture to write";
    path = words[i + 1];
    // Both words go, so that the run sees only its own actions and options, and i stays:
    // --screenshot a.png --dump becomes --dump with i still 0, and that word is looked at next.
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(i),
                words.begin() + static_cast<std::ptrdiff_t>(i) + 2);
  }
  return std::nullopt;
}

#ifdef ZR_TOOL_DRAWS
// The full path of the picture that [path] names, fixed before the run makes the script's
// directory the current one; nothing, with [problem], when its directory does not exist or
// it names a directory.
std::optional<std::string> PicturePath(const std::string& path, std::string& problem) {
  const std::string_view delimiters = zr::HostPathDelimiters();
  const size_t cut = path.find_last_of(delimiters);
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  // The delimiter stays on the directory, so that /a.png gives "/" and not an empty name; a path
  // without one, such as a.png, gives ".".
  const std::string directory = cut == std::string::npos ? "." : path.substr(0, cut + 1);
  const std::optional<std::string> full = zr::FullPath(directory);
  std::error_code ignored;
  // An empty name means that the path ends in a delimiter: "out/" is told to be a directory even
  // when there is no such directory. The error_code overload makes a failed look count as false
  // instead of throwing.
  if (name.empty() || (full && std::filesystem::is_directory(*full + "/" + name, ignored))) {
    problem = path + " is a directory";
    return std::nullopt;
  }
  // Comes after the test above, which also lets a missing [full] through; from here on *full is
  // there and is a directory.
  if (!full || !std::filesystem::is_directory(*full, ignored)) {
    problem = "there is no directory " + directory;
    return std::nullopt;
  }
  // Keeps a root from getting a second delimiter: "/" and a.png give /a.png, while /tmp and a.png
  // give /tmp/a.png.
  const bool endsInDelimiter = !full->empty() && delimiters.find(full->back()) != std::string::npos;
  return *full + (endsInDelimiter ? "" : std::string(1, delimiters.front())) + name;
}
#else
// Runs the part of zrtool that draws with [arguments], for [command]; its exit status.
int RunInDrawingTool(const std::string& command, const std::vector<std::string>& arguments) {
  // Filled only when the program is not found, and used only in that message.
  std::string lookedAt;
  const std::optional<std::string> tool = zr::DrawingToolPath(lookedAt);
  if (!tool) {
    std::cerr << command << ": needs " << zr::kDrawingToolName
              << ", the part of zrtool that draws windows, which is not installed (looked for "
              << lookedAt << ")\n";
    return 2;
  }
  std::string problem;
  // An empty status means that the program did not start, with the reason in [problem]; a status
  // that is there is the program's own and goes back unchanged, so a script's exit status comes
  // through the second process.
  const std::optional<int> status = zr::RunAndWait(*tool, arguments, problem);
  if (!status) {
    std::cerr << command << ": cannot start " << *tool << ": " << problem << "\n";
    return 2;
  }
  return *status;
}
#endif

// zrtool test with --screenshot [picture]: the run, then the window drawn.
int TestWithScreenshot(const std::string& script, const std::vector<std::string>& actions,
                       const std::string& picture, const std::vector<std::string>& all) {
#ifdef ZR_TOOL_DRAWS
  (void)all;
  // The path is settled before the run: a picture that has no place to go is told at once, with
  // status 2, and the script is not run at all.
  std::string problem;
  const std::optional<std::string> path = PicturePath(picture, problem);
  if (!path) {
    std::cerr << "zrtool test: cannot write the screenshot " << picture << ": " << problem << "\n";
    return 2;
  }
  // The callback gets the window and the run's status, and gives that status back when the picture
  // was written, else 2: a run that ended with 1 keeps its 1 if the drawing succeeds. It holds
  // [path] by reference, which is fine as [path] outlives the call.
  return zr::RunTest(script, actions, std::cout, std::cerr,
                     [&](const zr::ModelToolkit& window, int status) {
                       return zr::WriteScreenshot(window, *path, std::cerr) ? status : 2;
                     });
#else
  (void)script;
  (void)actions;
  (void)picture;
  // The drawing program is built from this same main, so it gets the whole command line, "test"
  // first and --screenshot included, and takes it apart again itself. The words already split up
  // here are of no use to it.
  return RunInDrawingTool("zrtool test", all);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // Stands before the branches because each of them may write to the standard streams, the help
  // texts included.
  zr::UseBinaryStandardStreams();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command given");
  // A copy, not a reference: the erase on the next line moves the following word into args[0].
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "--version") {
    // The pieces are joined by the compiler, which needs ZR_VERSION to be a string literal.
    std::cout << "zrtool " ZR_VERSION "\n";
    return 0;
  }
  if (command == "test") {
    // Help is looked for in the first word only: further on, --help or -h may be the argument of
    // an action, as in --answer -h.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
      std::cout << kTestUsage;
      return 0;
    }
    if (args.empty()) {
      std::cerr << "zrtool test: no SCRIPT given\n" << kTestUsage;
      return 2;
    }
    // Taken from argv again, as args has already lost the command and is about to lose the script
    // and the screenshot option, and the drawing program needs them all.
    const std::vector<std::string> all(argv + 1, argv + argc);
    const std::string script = args[0];
    args.erase(args.begin());
    std::optional<std::string> picture;
    // On success args holds just the actions and options of the run, and [picture] is filled if
    // the option was there.
    if (const std::optional<std::string> problem = TakeScreenshotOption(args, picture)) {
      std::cerr << "zrtool test: " << *problem << "\n";
      return 2;
    }
    // Only a picture leads to the toolkit; a run without one stays in this process and needs no
    // drawing program.
    if (picture) return TestWithScreenshot(script, args, *picture, all);
    return zr::RunTest(script, args, std::cout, std::cerr);
  }
  if (command == "preview") {
    if (WantsHelp(args)) {
      std::cout << kPreviewUsage;
      return 0;
    }
    if (args.size() != 1) {
      std::cerr << "zrtool preview: one SCRIPT is needed\n" << kPreviewUsage;
      return 2;
    }
#ifdef _WIN32
    // Reached only with exactly one SCRIPT; the script is not opened, and the status is that of a
    // usage error.
    std::cerr << "zrtool preview: not available in zrtool.exe, whose windows are drawn without "
                 "the preview's status line; try the script in its window with zrtool run "
                 "SCRIPT, or draw it with zrtool test SCRIPT --screenshot OUT.png\n";
    return 2;
#else
    return zr::RunPreview(args[0], std::cerr);
#endif
  }
#ifdef ZR_TOOL_PREVIEWS
  // The window of a preview, which zrtool preview starts anew for each save.
  if (command == "preview-window" && args.size() == 2)
    return zr::RunPreviewWindow(args[0], args[1]);
#endif
  if (command == "pack") {
    if (WantsHelp(args)) {
      std::cout << kPackUsage;
      return 0;
    }
    zr::PackOptions options;
    // Collects the words that are no options, in their order, so options may stand anywhere:
    // --embed a.zr out and a.zr out --embed both give a.zr as SCRIPT and out as OUTPUT.
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      if (arg == "--embed") {
        options.embed = true;
      } else if (arg == "--no-relaunch") {
        options.noRelaunch = true;
      } else if (arg == "--force") {
        options.force = true;
      } else if (arg == "--runtime") {
        // An empty path is refused here because an empty options.runtime stands for "not given" in
        // the test after the loop.
        if (i + 1 == args.size() || args[i + 1].empty()) {
          std::cerr << "zrtool pack: --runtime needs the runtime's path\n" << kPackUsage;
          return 2;
        }
        // The step to the value is made here, so that the loop's own ++i then goes past it and the
        // value is not taken for a file.
        options.runtime = args[++i];
      } else if (arg == "--target") {
        // The size is tested before the index is used, so --target as the last word is simply not
        // known. What passes is one of the listed names, and the loop steps over it as it does for
        // --runtime.
        const bool known = i + 1 < args.size() &&
                           std::find(std::begin(zr::kPackTargets), std::end(zr::kPackTargets),
                                     args[i + 1]) != std::end(zr::kPackTargets);
        if (!known) {
          std::cerr << "zrtool pack: --target needs one of linux, windows, windows-x86_64\n"
                    << kPackUsage;
          return 2;
        }
        options.target = args[++i];
      } else if (arg.starts_with("--")) {
        // Only words with two dashes are held to be options; one with a single dash, such as -x,
        // counts as a file name.
        std::cerr << "zrtool pack: unknown option " << arg << "\n" << kPackUsage;
        return 2;
      } else {
        files.push_back(arg);
      }
    }
    // Counted once the loop is over, when options and files are told apart; a third file is
    // refused just as a missing one is.
    if (files.size() != 2) {
      std::cerr << "zrtool pack: SCRIPT and OUTPUT are needed\n" << kPackUsage;
      return 2;
    }
    // Both name the runtime to copy, so neither could win. Standing after the loop, the test holds
    // for either order of the two options.
    if (!options.target.empty() && !options.runtime.empty()) {
      std::cerr << "zrtool pack: give --target or --runtime, not both\n" << kPackUsage;
      return 2;
    }
    // Pack gets its messages' stream only: what the check finds goes to standard error, and
    // nothing here writes to standard output.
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
  if (command == "check") {
    if (WantsHelp(args)) {
      std::cout << kCheckUsage;
      return 0;
    }
    if (args.empty()) {
      std::cerr << "zrtool check: no SCRIPT given\n" << kCheckUsage;
      return 2;
    }
    // The one command that takes any number of scripts: args, now without the command, is handed
    // on whole. Findings and troubles get separate streams.
    return zr::CheckScripts(args, std::cout, std::cerr);
  }
  if (command == "debug") {
    if (WantsHelp(args)) {
      std::cout << kDebugUsage;
      return 0;
    }
    // Refused instead of ignored, since a script named here would never run: the adapter learns it
    // from the client's launch request.
    if (!args.empty()) {
      std::cerr << "zrtool debug: takes no arguments (the script comes with the launch request)\n"
                << kDebugUsage;
      return 2;
    }
    return zr::DebugOnStandardStreams();
  }
  if (command == "lsp") {
    if (WantsHelp(args)) {
      std::cout << kLspUsage;
      return 0;
    }
    if (!args.empty()) {
      std::cerr << "zrtool lsp: no arguments are taken\n" << kLspUsage;
      return 2;
    }
    // Both calls must come before the first read or write on the streams: a message's
    // Content-Length counts bytes, so they must arrive as they were sent, and sync_with_stdio has
    // a defined effect only before any input or output. The help and error branches above have
    // returned by now, so nothing was written on this path.
    zr::UseBinaryStandardInput();
    std::ios::sync_with_stdio(false);
    return zr::lsp::RunLanguageServer(std::cin, std::cout, ZR_VERSION);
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
    // The lines and the messages go to separate streams, so the output can be sent to a file
    // without picking up an error text.
    return zr::Unpack(args[0], std::cout, std::cerr);
  }
  // Each branch above returns, so only a word that none of them took gets here. That includes
  // preview-window with other than two words, or in a build that does not have it.
  return Usage("unknown command " + command);
}
