// The messages of the Debug Adapter Protocol that zrtool debug reads and writes: one struct
// per request's arguments and per body it sends, each with its conversion from or to JSON.
// They know nothing of scripts; the handlers (debug_adapter.cpp) fill and read them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zr::dap {

using Json = nlohmann::json;

// A request of the client: its number, its command and its arguments (an object, empty when
// the client sent none).
struct Request {
  std::int64_t seq = 0;
  std::string command;
  Json arguments = Json::object();
};

// Each FromJson reads [json] into the struct; false, with what is wrong in [problem], when
// it is not of the protocol's form.
bool FromJson(const Json& json, Request& request, std::string& problem);

struct InitializeArguments {
  bool linesStartAt1 = true;
  bool columnsStartAt1 = true;
};
bool FromJson(const Json& json, InitializeArguments& arguments, std::string& problem);

// The launch configuration: the script, the actions after its first run (as zrtool test
// takes them), whether to stop at the first line, the directory a relative program is
// found from, and whether to run without stopping at all.
struct LaunchArguments {
  std::string program;
  std::vector<std::string> actions;
  bool stopOnEntry = false;
  std::string cwd;
  bool noDebug = false;
};
bool FromJson(const Json& json, LaunchArguments& arguments, std::string& problem);

// The breakpoints of one source file, by line, as the client counts lines.
struct SetBreakpointsArguments {
  std::string path;
  std::vector<std::int64_t> lines;
};
bool FromJson(const Json& json, SetBreakpointsArguments& arguments, std::string& problem);

// Breakpoints on names: here the names of labels.
struct SetFunctionBreakpointsArguments {
  std::vector<std::string> names;
};
bool FromJson(const Json& json, SetFunctionBreakpointsArguments& arguments, std::string& problem);

struct ScopesArguments {
  std::int64_t frameId = 0;
};
bool FromJson(const Json& json, ScopesArguments& arguments, std::string& problem);

// The children of one reference; [start] and [count] ask for a part of an indexed list.
struct VariablesArguments {
  std::int64_t variablesReference = 0;
  std::int64_t start = 0;
  std::optional<std::int64_t> count;
};
bool FromJson(const Json& json, VariablesArguments& arguments, std::string& problem);

struct EvaluateArguments {
  std::string expression;
};
bool FromJson(const Json& json, EvaluateArguments& arguments, std::string& problem);

// What the adapter can do, as the initialize response tells the client.
struct Capabilities {
  bool supportsConfigurationDoneRequest = true;
  bool supportsFunctionBreakpoints = true;
  bool supportsEvaluateForHovers = true;
  bool supportsTerminateRequest = true;
};
Json ToJson(const Capabilities& capabilities);

struct Breakpoint {
  std::int64_t id = 0;
  bool verified = false;
  std::optional<std::int64_t> line;
  std::string message;  // why a breakpoint is not verified, or where it was moved
};
Json ToJson(const Breakpoint& breakpoint);

struct Source {
  std::string name;
  std::string path;
};
Json ToJson(const Source& source);

struct StackFrame {
  std::int64_t id = 0;
  std::string name;
  Source source;
  std::int64_t line = 0;
  std::int64_t column = 0;
};
Json ToJson(const StackFrame& frame);

struct Scope {
  std::string name;
  std::int64_t variablesReference = 0;
  std::int64_t namedVariables = 0;
};
Json ToJson(const Scope& scope);

// One variable of a scope or one child of a variable; [variablesReference] names its
// children (0 for none), [indexedVariables] how many of them are numbered.
struct Variable {
  std::string name;
  std::string value;
  std::int64_t variablesReference = 0;
  std::optional<std::int64_t> indexedVariables;
};
Json ToJson(const Variable& variable);

struct Thread {
  std::int64_t id = 0;
  std::string name;
};
Json ToJson(const Thread& thread);

// Why the program stopped: "entry", "breakpoint", "step" or "pause".
struct StoppedEvent {
  std::string reason;
  std::int64_t threadId = 0;
  std::vector<std::int64_t> hitBreakpointIds;
};
Json ToJson(const StoppedEvent& event);

// Text the program wrote: [category] "stdout" (the transcript) or "stderr".
struct OutputEvent {
  std::string category;
  std::string output;
};
Json ToJson(const OutputEvent& event);

struct ExitedEvent {
  int exitCode = 0;
};
Json ToJson(const ExitedEvent& event);

// The bodies of the responses that carry more than success.
struct BreakpointsBody {  // setBreakpoints, setFunctionBreakpoints, setExceptionBreakpoints
  std::vector<Breakpoint> breakpoints;
};
Json ToJson(const BreakpointsBody& body);
struct ThreadsBody {
  std::vector<Thread> threads;
};
Json ToJson(const ThreadsBody& body);
struct StackTraceBody {
  std::vector<StackFrame> stackFrames;
};
Json ToJson(const StackTraceBody& body);
struct ScopesBody {
  std::vector<Scope> scopes;
};
Json ToJson(const ScopesBody& body);
struct VariablesBody {
  std::vector<Variable> variables;
};
Json ToJson(const VariablesBody& body);
// What evaluate gives: the value shown, and the reference of its children (0 for none).
struct EvaluateBody {
  std::string result;
  std::int64_t variablesReference = 0;
  std::optional<std::int64_t> indexedVariables;
};
Json ToJson(const EvaluateBody& body);
struct ContinueBody {
  bool allThreadsContinued = true;
};
Json ToJson(const ContinueBody& body);

// The response to [request] with [body] (none when null).
Json Response(const Request& request, Json body = nullptr);
// The response to [request] with one of the bodies above.
template <typename Body>
Json Response(const Request& request, const Body& body) {
  return Response(request, ToJson(body));
}
// The response that refuses request [seq] of [command] with [message].
Json ErrorResponse(std::int64_t seq, const std::string& command, const std::string& message);
// The event [name] with [body] (none when null).
Json Event(const std::string& name, Json body = nullptr);

}  // namespace zr::dap
