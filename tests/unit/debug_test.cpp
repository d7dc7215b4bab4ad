// zrtool debug through the protocol: a client written for these tests starts the real
// adapter over pipes, frames its messages itself, and drives a script as an editor would;
// malformed messages are cases of their own.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "tests/common/processes.h"
#include "tests/common/temp_dir.h"

namespace zr {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// A client of the adapter: requests numbered from 1, and the messages that came while it
// waited for another one kept for later.
class Client {
 public:
  Client() : adapter_(ZR_TOOL_PATH, {"debug"}) {}

  bool valid() const { return adapter_.valid(); }
  // Sends [bytes] as they are, framed or not.
  void SendRaw(const std::string& bytes) { EXPECT_TRUE(adapter_.Send(bytes)); }
  // Sends request [command] with [arguments]; gives its number.
  std::int64_t Request(const std::string& command, Json arguments = nullptr) {
    Json message = {{"seq", ++seq_}, {"type", "request"}, {"command", command}};
    if (!arguments.is_null()) message["arguments"] = std::move(arguments);
    const std::string body = message.dump();
    SendRaw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    return seq_;
  }
  // The response to request [seq].
  Json ResponseTo(std::int64_t seq) {
    return Await([&](const Json& m) { return m["type"] == "response" && m["request_seq"] == seq; },
                 "the response to request " + std::to_string(seq));
  }
  // Request [command], then its response.
  Json Ask(const std::string& command, Json arguments = nullptr) {
    return ResponseTo(Request(command, std::move(arguments)));
  }
  // The next event [name].
  Json EventNamed(const std::string& name) {
    return Await([&](const Json& m) { return m["type"] == "event" && m["event"] == name; },
                 "the event " + name);
  }
  // The next response, whatever it answers.
  Json AnyResponse() {
    return Await([](const Json& m) { return m["type"] == "response"; }, "a response");
  }
  // The output events kept so far and to come up to the event [last], their texts joined.
  std::string OutputUpTo(const std::string& last) {
    std::string output;
    for (;;) {
      const Json m = Await(
          [&](const Json& e) {
            return e["type"] == "event" && (e["event"] == "output" || e["event"] == last);
          },
          "output up to the event " + last);
      if (m["event"] == last) return output;
      output += m["body"]["output"].get<std::string>();
    }
  }
  // The first request: initialize, its response and the initialized event.
  void Initialize() {
    const Json response = Ask("initialize", {{"clientID", "tests"}, {"adapterID", "zr"}});
    EXPECT_TRUE(response["success"]) << response;
    EventNamed("initialized");
  }
  // The line of the top frame where the script stopped.
  int StoppedLine() {
    return Ask("stackTrace", {{"threadId", 1}})["body"]["stackFrames"][0]["line"];
  }
  void CloseInput() { adapter_.CloseInput(); }
  std::optional<int> Wait() { return adapter_.Wait(); }
  // The next message within [patience], or nothing.
  std::optional<Json> Next(std::chrono::milliseconds patience = test::kPatience) {
    if (!kept_.empty()) {
      Json m = std::move(kept_.front());
      kept_.pop_front();
      return m;
    }
    return Read(patience);
  }

 private:
  // A message as the adapter frames it: "Content-Length: N", an empty line, N bytes.
  std::optional<Json> Read(std::chrono::milliseconds patience) {
    const std::optional<std::string> header = adapter_.ReceiveThrough("\r\n\r\n", patience);
    if (!header) return std::nullopt;
    EXPECT_TRUE(header->starts_with("Content-Length: ")) << *header;
    const std::size_t length = std::stoul(header->substr(16));
    const std::optional<std::string> body = adapter_.Receive(length, patience);
    if (!body) return std::nullopt;
    Json message = Json::parse(*body, nullptr, false);
    EXPECT_FALSE(message.is_discarded()) << *body;
    return message;
  }
  template <typename Wanted>
  Json Await(Wanted wanted, const std::string& what) {
    for (auto kept = kept_.begin(); kept != kept_.end(); ++kept) {
      if (wanted(*kept)) {
        Json m = std::move(*kept);
        kept_.erase(kept);
        return m;
      }
    }
    for (;;) {
      std::optional<Json> m = Read(test::kPatience);
      if (!m) {
        ADD_FAILURE() << "no " << what;
        return Json::object();
      }
      if (wanted(*m)) return *m;
      kept_.push_back(std::move(*m));
    }
  }

  test::Conversation adapter_;
  std::int64_t seq_ = 0;
  std::deque<Json> kept_;
};

// The names and values of a variables response.
std::vector<std::string> Shown(const Json& response) {
  std::vector<std::string> shown;
  for (const Json& v : response["body"]["variables"])
    shown.push_back(v["name"].get<std::string>() + "=" + v["value"].get<std::string>());
  return shown;
}

// The reference of the child [name] in a variables or scopes response.
std::int64_t ReferenceOf(const Json& response, const std::string& name) {
  const Json& list = response["body"].contains("scopes") ? response["body"]["scopes"]
                                                         : response["body"]["variables"];
  for (const Json& v : list)
    if (v["name"] == name) return v["variablesReference"];
  ADD_FAILURE() << "no " << name << " in " << response;
  return 0;
}

constexpr const char* kScript =
    "%A = 1\n"                   // 1
    "button go;1;1;50;20;Go\n"   // 2
    "list names, create\n"       // 3
    "list names, add, first\n"   // 4
    "edit e;30;1;50;20;typed\n"  // 5
    "\n"                         // 6
    ":go\n"                      // 7
    "%A = @sum(%A, 1)\n"         // 8
    "%B = @dlgtext(e)\n"         // 9
    "info clicked %A %B\n";      // 10

// Launches [script] with [actions] and [more] launch attributes, with line breakpoints on
// [lines]; gives the breakpoints response.
Json Launch(Client& client, const std::string& script, const std::vector<std::string>& actions,
            const std::vector<int>& lines, Json more = Json::object()) {
  client.Initialize();
  Json arguments = {{"program", script}, {"actions", actions}};
  arguments.update(more);
  const Json launched = client.Ask("launch", arguments);
  EXPECT_TRUE(launched["success"]) << launched;
  Json breakpoints = Json::array();
  for (int line : lines) breakpoints.push_back({{"line", line}});
  const Json set =
      client.Ask("setBreakpoints", {{"source", {{"path", script}}}, {"breakpoints", breakpoints}});
  EXPECT_TRUE(client.Ask("configurationDone")["success"]);
  return set;
}

TEST(DebugAdapter, StopsInAButtonsRunStepsReadsAndRunsToTheEnd) {
  test::TempDir dir;
  const std::string script = dir.Write("debugged.zr", kScript);
  Client client;
  ASSERT_TRUE(client.valid());
  const Json set = Launch(client, script, {"--type", "e=hello", "--click", "go"}, {8, 6, 99});
  const Json& breakpoints = set["body"]["breakpoints"];
  ASSERT_EQ(breakpoints.size(), 3u);
  EXPECT_TRUE(breakpoints[0]["verified"]);
  EXPECT_EQ(breakpoints[0]["line"], 8);
  // An empty line's breakpoint moves to the next line, the label here.
  EXPECT_TRUE(breakpoints[1]["verified"]);
  EXPECT_EQ(breakpoints[1]["line"], 7);
  EXPECT_FALSE(breakpoints[2]["verified"]);

  // The label's breakpoint and line 8's both stop at line 8, the section's first line.
  Json stopped = client.EventNamed("stopped");
  EXPECT_EQ(stopped["body"]["reason"], "breakpoint");
  EXPECT_EQ(stopped["body"]["threadId"], 1);
  EXPECT_EQ(stopped["body"]["hitBreakpointIds"],
            Json::array({breakpoints[1]["id"], breakpoints[0]["id"]}));
  const Json threads = client.Ask("threads");
  EXPECT_EQ(threads["body"]["threads"].size(), 1u);
  Json stack = client.Ask("stackTrace", {{"threadId", 1}});
  ASSERT_EQ(stack["body"]["stackFrames"].size(), 2u);
  EXPECT_EQ(stack["body"]["stackFrames"][0]["line"], 8);
  EXPECT_EQ(stack["body"]["stackFrames"][0]["name"], ":go");
  EXPECT_EQ(stack["body"]["stackFrames"][0]["source"]["name"], "debugged.zr");
  EXPECT_EQ(stack["body"]["stackFrames"][1]["line"], 7);
  EXPECT_EQ(stack["body"]["stackFrames"][1]["name"], "click go");

  const Json scopes = client.Ask("scopes", {{"frameId", 1}});
  const std::int64_t variables = ReferenceOf(scopes, "Variables");
  EXPECT_EQ(Shown(client.Ask("variables", {{"variablesReference", variables}})),
            (std::vector<std::string>{"%A=\"1\""}));
  const Json lists =
      client.Ask("variables", {{"variablesReference", ReferenceOf(scopes, "Lists")}});
  EXPECT_EQ(Shown(lists), (std::vector<std::string>{"names=1 items"}));
  EXPECT_EQ(Shown(client.Ask("variables", {{"variablesReference", ReferenceOf(lists, "names")}})),
            (std::vector<std::string>{"0=\"first\""}));
  const Json controls =
      client.Ask("variables", {{"variablesReference", ReferenceOf(scopes, "Controls")}});
  EXPECT_EQ(Shown(controls),
            (std::vector<std::string>{"window=\" \"", "go=button \"Go\"", "e=edit \"hello\""}));
  const Json edit = client.Ask("variables", {{"variablesReference", ReferenceOf(controls, "e")}});
  ASSERT_GE(Shown(edit).size(), 3u);
  EXPECT_EQ(Shown(edit)[0], "kind=edit");
  EXPECT_EQ(Shown(edit)[1], "name=\"e\"");
  EXPECT_EQ(Shown(edit)[2], "text=\"hello\"");

  // A step goes to the next line carried out.
  EXPECT_TRUE(client.Ask("next", {{"threadId", 1}})["success"]);
  stopped = client.EventNamed("stopped");
  EXPECT_EQ(stopped["body"]["reason"], "step");
  stack = client.Ask("stackTrace", {{"threadId", 1}});
  EXPECT_EQ(stack["body"]["stackFrames"][0]["line"], 9);
  EXPECT_EQ(client.Ask("evaluate", {{"expression", "%A"}})["body"]["result"], "\"2\"");
  EXPECT_EQ(client.Ask("evaluate", {{"expression", "names"}})["body"]["result"], "1 items");
  EXPECT_FALSE(client.Ask("evaluate", {{"expression", "%Q"}})["success"]);

  EXPECT_TRUE(client.Ask("continue", {{"threadId", 1}})["success"]);
  EXPECT_EQ(client.OutputUpTo("exited"), "info: clicked 2 hello\nexit: 0\n");
  client.EventNamed("terminated");
  EXPECT_TRUE(client.Ask("disconnect")["success"]);
  EXPECT_EQ(client.Wait(), 0);
}

// Stepping from the first line goes through the lines carried out, from the first run into
// the button's run; a breakpoint on a label by its name stops at its section's first line.
TEST(DebugAdapter, StepsThroughTheLinesCarriedOutFromRunToRun) {
  test::TempDir dir;
  const std::string script = dir.Write("steps.zr", kScript);
  Client client;
  Launch(client, script, {"--click", "go"}, {}, {{"stopOnEntry", true}});
  std::vector<int> lines;
  std::string reason = client.EventNamed("stopped")["body"]["reason"];
  EXPECT_EQ(reason, "entry");
  for (int i = 0; i < 6; ++i) {
    lines.push_back(client.StoppedLine());
    client.Ask("next", {{"threadId", 1}});
    EXPECT_EQ(client.EventNamed("stopped")["body"]["reason"], "step");
  }
  lines.push_back(client.StoppedLine());
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 4, 5, 8, 9}));
  client.Ask("continue", {{"threadId", 1}});
  client.EventNamed("terminated");
  client.Ask("disconnect");
  EXPECT_EQ(client.Wait(), 0);

  Client labels;
  labels.Initialize();
  labels.Ask("launch", {{"program", script}, {"actions", {"--click", "go"}}});
  const Json set = labels.Ask("setFunctionBreakpoints",
                              {{"breakpoints", {{{"name", "GO"}}, {{"name", "nowhere"}}}}});
  EXPECT_TRUE(set["body"]["breakpoints"][0]["verified"]);
  EXPECT_FALSE(set["body"]["breakpoints"][1]["verified"]);
  labels.Ask("configurationDone");
  EXPECT_EQ(labels.EventNamed("stopped")["body"]["reason"], "breakpoint");
  EXPECT_EQ(labels.StoppedLine(), 8);
  labels.Ask("disconnect");
  EXPECT_EQ(labels.Wait(), 0);
}

// A script that runs on and on is seen to pause, and ends when the client disconnects.
TEST(DebugAdapter, PausesARunningScriptAndEndsItOnDisconnect) {
  test::TempDir dir;
  const std::string script = dir.Write("loop.zr", "%A = 0\nrepeat\n  %A = @sum(%A, 1)\nuntil -1\n");
  Client client;
  Launch(client, script, {}, {});
  // The first pause may come before the loop; one asked after the script went on stops it
  // inside the loop, which runs lines 3 and 4 alone.
  EXPECT_TRUE(client.Ask("pause", {{"threadId", 1}})["success"]);
  EXPECT_EQ(client.EventNamed("stopped")["body"]["reason"], "pause");
  int line = client.StoppedLine();
  EXPECT_TRUE(line >= 1 && line <= 4) << line;
  client.Ask("continue", {{"threadId", 1}});
  EXPECT_TRUE(client.Ask("pause", {{"threadId", 1}})["success"]);
  EXPECT_EQ(client.EventNamed("stopped")["body"]["reason"], "pause");
  line = client.StoppedLine();
  EXPECT_TRUE(line == 3 || line == 4) << line;
  client.Ask("continue", {{"threadId", 1}});
  EXPECT_TRUE(client.Ask("disconnect")["success"]);
  EXPECT_EQ(client.Wait(), 0);
}

// Each malformed message gets an error response, and the adapter goes on: the request after
// it is answered.
TEST(DebugAdapter, MalformedMessagesGetAnErrorAndTheAdapterGoesOn) {
  test::TempDir dir;
  const std::string script = dir.Write("ok.zr", "info hi\n");
  const auto framed = [](const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;  // a part of the error response's message
  };
  const std::vector<Case> cases = {
      {"a body that is not JSON", framed("{nope"), "malformed message"},
      {"a length that is no number", "Content-Length: ten\r\n\r\n{}", "malformed message"},
      {"no Content-Length", "Content-Type: x\r\n\r\n{}", "malformed message"},
      {"JSON that is no object", framed("[1, 2]"), "must be a JSON object"},
      {"an event instead of a request", framed(R"({"seq": 5, "type": "event", "event": "x"})"),
       "requests only"},
      {"no command", framed(R"({"seq": 5, "type": "request"})"), "\"command\" is missing"},
      {"a number as the command", framed(R"({"seq": 5, "type": "request", "command": 7})"),
       "\"command\" must be a string"},
      {"arguments that are no object",
       framed(R"({"seq": 5, "type": "request", "command": "threads", "arguments": 3})"),
       "\"arguments\" must be an object"},
      {"an unknown command", framed(R"({"seq": 5, "type": "request", "command": "fly"})"),
       "unknown request \"fly\""},
      {"a launch of a missing script",
       framed(Json{{"seq", 5},
                   {"type", "request"},
                   {"command", "launch"},
                   {"arguments", {{"program", dir.File("missing.zr")}}}}
                  .dump()),
       "cannot read script"},
      {"a launch without a program",
       framed(R"({"seq": 5, "type": "request", "command": "launch", "arguments": {}})"),
       "\"program\" is missing"},
      {"a launch with an action that is none",
       framed(R"({"seq": 5, "type": "request", "command": "launch", "arguments": {"program": "x",
              "actions": ["--fly"]}})"),
       "unknown action: --fly"},
      {"actions that are no list of texts",
       framed(R"({"seq": 5, "type": "request", "command": "launch", "arguments": {"program": "x",
              "actions": [1]}})"),
       "\"actions\" must be a list"},
      {"breakpoints without a source",
       framed(R"({"seq": 5, "type": "request", "command": "setBreakpoints", "arguments": {}})"),
       "\"source\""},
      {"a breakpoint line that is no number",
       framed(R"({"seq": 5, "type": "request", "command": "setBreakpoints", "arguments":
              {"source": {"path": "x"}, "breakpoints": [{"line": "7"}]}})"),
       "\"line\" must be a whole number"},
      {"a stack trace while nothing is stopped",
       framed(R"({"seq": 5, "type": "request", "command": "stackTrace", "arguments": {}})"),
       "not stopped"},
      {"a second initialize", framed(R"({"seq": 5, "type": "request", "command": "initialize"})"),
       "initialize was sent already"},
  };
  Client client;
  // Before initialize nothing else is served.
  const Json early = client.Ask("threads");
  EXPECT_FALSE(early["success"]);
  EXPECT_NE(early["message"].get<std::string>().find("initialize"), std::string::npos);
  client.Initialize();
  for (const Case& c : cases) {
    client.SendRaw(c.bytes);
    const Json response = client.AnyResponse();
    EXPECT_FALSE(response["success"]) << c.what;
    EXPECT_NE(response["message"].get<std::string>().find(c.message), std::string::npos)
        << c.what << ": " << response;
    EXPECT_TRUE(client.Ask("threads")["success"]) << "after " << c.what;
  }
  // A length too short leaves the rest of the body before the next header, which is told as
  // broken too once it comes; the request after it is answered.
  client.SendRaw("Content-Length: 3\r\n\r\n" +
                 std::string(R"({"seq": 90, "type": "request", "command": "threads"})"));
  EXPECT_FALSE(client.AnyResponse()["success"]);
  const std::int64_t after = client.Request("threads");
  EXPECT_FALSE(client.AnyResponse()["success"]);
  EXPECT_TRUE(client.ResponseTo(after)["success"]);
  // A length too long takes the start of what follows into the body: a client that goes on
  // sending is answered again.
  client.SendRaw("Content-Length: 200\r\n\r\n{}");
  std::optional<std::int64_t> answered;
  for (int i = 0; i < 20 && !answered; ++i) {
    const std::int64_t seq = client.Request("threads");
    while (const std::optional<Json> m = client.Next(300ms))
      if ((*m)["type"] == "response" && (*m)["request_seq"] == seq && (*m)["success"])
        answered = seq;
  }
  EXPECT_TRUE(answered.has_value());
  // The launch that fails leaves the adapter ready for one that works.
  EXPECT_TRUE(client.Ask("launch", {{"program", script}})["success"]);
  client.Ask("configurationDone");
  EXPECT_EQ(client.OutputUpTo("exited"), "info: hi\nexit: 0\n");
  client.Ask("disconnect");
  EXPECT_EQ(client.Wait(), 0);
}

// The end of the input ends the adapter, in the middle of a message as anywhere else, and
// while the script is stopped.
TEST(DebugAdapter, TheEndOfTheInputEndsTheAdapter) {
  test::TempDir dir;
  const std::string script = dir.Write("stop.zr", "info one\ninfo two\n");
  {
    Client client;
    client.Initialize();
    client.SendRaw("Content-Length: 40\r\n\r\n{\"seq\":");
    client.CloseInput();
    EXPECT_EQ(client.Wait(), 0);
  }
  Client client;
  Launch(client, script, {}, {2});
  client.EventNamed("stopped");
  client.CloseInput();
  EXPECT_EQ(client.Wait(), 0);
}

}  // namespace
}  // namespace zr
