// The conversions of the protocol's messages: each field read only when it has the
// protocol's type, so that a malformed message is told in words and never throws.
#include "tools/zrtool/debug_protocol.h"

namespace zr::dap {

namespace {

// Turns the client's JSON into argument structs and the adapter's structs into JSON. What comes in
// passes through Field and ListField, which ask Is for the JSON type before they read and put the
// words of TypeName into [problem] when it does not fit. The FromJson overloads chain these calls
// so that the first failure ends the conversion and its text is what the caller gets; the struct
// may then be partly filled. What goes out needs no checks: the ToJson overloads build on one
// another, Each makes lists with them, and Response, ErrorResponse and Event put the envelope
// around a finished body.
template <typename T>
bool Is(const Json& json);
// The primary template has no body, so reading a field of a type without a specialization does not
// build, rather than going unchecked.
template <>
bool Is<std::string>(const Json& json) {
  return json.is_string();
}
template <>
bool Is<bool>(const Json& json) {
  return json.is_boolean();
}
template <>
bool Is<std::int64_t>(const Json& json) {
  return json.is_number_integer();
}

// Has words for the same three types as Is; a fourth type needs a branch here too, or the function
// ends without a value.
template <typename T>
const char* TypeName() {
  if constexpr (std::is_same_v<T, std::string>) return "a string";
  if constexpr (std::is_same_v<T, bool>) return "true or false";
  if constexpr (std::is_same_v<T, std::int64_t>) return "a whole number";
}

// Reads the field [name] of [object] into [out] when it is there (and not null); false, with
// [problem], when it has another type, or when it is [required] and missing.
template <typename T>
bool Field(const Json& object, const char* name, T& out, std::string& problem,
           bool required = false) {
  const auto found = object.find(name);
  // A null counts as missing: {"start": null} leaves [out] as it was, so the default set in the
  // struct stays.
  if (found == object.end() || found->is_null()) {
    if (required) problem = std::string("\"") + name + "\" is missing";
    return !required;
  }
  // The test must come before get, which throws when the JSON type does not convert to T.
  if (!Is<T>(*found)) {
    problem = std::string("\"") + name + "\" must be " + TypeName<T>();
    return false;
  }
  out = found->get<T>();
  return true;
}

// The field [name] of [object] as a list of [T], when it is there.
template <typename T>
bool ListField(const Json& object, const char* name, std::vector<T>& out, std::string& problem) {
  const auto found = object.find(name);
  if (found == object.end() || found->is_null()) return true;
  if (!found->is_array()) {
    problem = std::string("\"") + name + "\" must be a list";
    return false;
  }
  // Items are appended as they are tested, so a wrong one leaves those before it in [out]; the
  // caller must go by the result, not by the list.
  for (const Json& item : *found) {
    if (!Is<T>(item)) {
      problem = std::string("\"") + name + "\" must be a list of " + TypeName<T>() + "s";
      return false;
    }
    out.push_back(item.get<T>());
  }
  return true;
}

// Needed because find on a value that is no object just gives end(): without this test a list
// would pass as arguments whose optional fields are all missing.
bool IsObject(const Json& json, std::string& problem) {
  if (json.is_object()) return true;
  problem = "the arguments must be an object";
  return false;
}

}  // namespace

bool FromJson(const Json& json, Request& request, std::string& problem) {
  if (!json.is_object()) {
    problem = "a message must be a JSON object";
    return false;
  }
  // The number is read before the type and the command are judged, so request.seq is already
  // filled when one of those refuses the message. It stays 0 when "type" itself is missing or no
  // string, as the || then skips it.
  std::string type;
  if (!Field(json, "type", type, problem, true) || !Field(json, "seq", request.seq, problem, true))
    return false;
  if (type != "request") {
    problem = "the adapter takes requests only, not a message of type \"" + type + "\"";
    return false;
  }
  if (!Field(json, "command", request.command, problem, true)) return false;
  const auto arguments = json.find("arguments");
  // Without arguments the struct's empty object stays, which passes IsObject later; a request
  // lacking a required field is then told which one.
  if (arguments != json.end() && !arguments->is_null()) {
    if (!arguments->is_object()) {
      problem = "\"arguments\" must be an object";
      return false;
    }
    request.arguments = *arguments;
  }
  return true;
}

bool FromJson(const Json& json, InitializeArguments& a, std::string& problem) {
  return IsObject(json, problem) && Field(json, "linesStartAt1", a.linesStartAt1, problem) &&
         Field(json, "columnsStartAt1", a.columnsStartAt1, problem);
}

bool FromJson(const Json& json, LaunchArguments& a, std::string& problem) {
  if (!IsObject(json, problem) || !Field(json, "program", a.program, problem, true) ||
      !ListField(json, "actions", a.actions, problem) ||
      !Field(json, "stopOnEntry", a.stopOnEntry, problem) || !Field(json, "cwd", a.cwd, problem) ||
      !Field(json, "noDebug", a.noDebug, problem))
    return false;
  // Field is content with any string, "" included, so the empty name needs its own test.
  if (a.program.empty()) {
    problem = "\"program\" must name the script to run";
    return false;
  }
  return true;
}

bool FromJson(const Json& json, SetBreakpointsArguments& a, std::string& problem) {
  if (!IsObject(json, problem)) return false;
  const auto source = json.find("source");
  if (source == json.end() || !source->is_object()) {
    problem = "\"source\" must be an object with the script's \"path\"";
    return false;
  }
  if (!Field(*source, "path", a.path, problem, true)) return false;
  // "breakpoints" wins over the older "lines", which are looked at only when it is missing or
  // null. An empty list is an answer of its own: it returns true with no lines.
  const auto breakpoints = json.find("breakpoints");
  if (breakpoints != json.end() && !breakpoints->is_null()) {
    if (!breakpoints->is_array()) {
      problem = "\"breakpoints\" must be a list";
      return false;
    }
    for (const Json& breakpoint : *breakpoints) {
      std::int64_t line = 0;
      if (!breakpoint.is_object() || !Field(breakpoint, "line", line, problem, true)) {
        // Field has already told what is wrong with "line"; [problem] is still empty only when the
        // item was no object and Field was never called. This counts on the caller passing an
        // empty [problem].
        if (problem.empty()) problem = "each breakpoint must be an object with a \"line\"";
        return false;
      }
      a.lines.push_back(line);
    }
    return true;
  }
  // The older form: the lines alone.
  return ListField(json, "lines", a.lines, problem);
}

bool FromJson(const Json& json, SetFunctionBreakpointsArguments& a, std::string& problem) {
  if (!IsObject(json, problem)) return false;
  const auto breakpoints = json.find("breakpoints");
  // Unlike the breakpoints on lines, the list is required here: missing and null are refused,
  // while [] gives no names.
  if (breakpoints == json.end() || !breakpoints->is_array()) {
    problem = "\"breakpoints\" must be a list";
    return false;
  }
  for (const Json& breakpoint : *breakpoints) {
    std::string name;
    if (!breakpoint.is_object() || !Field(breakpoint, "name", name, problem, true)) {
      if (problem.empty()) problem = "each breakpoint must be an object with a \"name\"";
      return false;
    }
    a.names.push_back(name);
  }
  return true;
}

bool FromJson(const Json& json, ScopesArguments& a, std::string& problem) {
  return IsObject(json, problem) && Field(json, "frameId", a.frameId, problem, true);
}

bool FromJson(const Json& json, VariablesArguments& a, std::string& problem) {
  // Read into a plain number first, as Field has no conversion for the optional a.count; a
  // negative count leaves that empty just as 0 does.
  std::int64_t count = 0;
  if (!IsObject(json, problem) ||
      !Field(json, "variablesReference", a.variablesReference, problem, true) ||
      !Field(json, "start", a.start, problem))
    return false;
  const auto found = json.find("count");
  if (found != json.end() && !found->is_null()) {
    if (!Field(json, "count", count, problem)) return false;
    // A count of 0 asks for all of them.
    if (count > 0) a.count = count;
  }
  return true;
}

bool FromJson(const Json& json, EvaluateArguments& a, std::string& problem) {
  return IsObject(json, problem) && Field(json, "expression", a.expression, problem, true);
}

Json ToJson(const Capabilities& c) {
  return {{"supportsConfigurationDoneRequest", c.supportsConfigurationDoneRequest},
          {"supportsFunctionBreakpoints", c.supportsFunctionBreakpoints},
          {"supportsEvaluateForHovers", c.supportsEvaluateForHovers},
          {"supportsTerminateRequest", c.supportsTerminateRequest},
          {"exceptionBreakpointFilters", Json::array()}};
}

// The line and the message are left out, not sent as null or "", when there is nothing to tell: id
// 4 alone gives {"id": 4, "verified": false}.
Json ToJson(const Breakpoint& b) {
  Json json = {{"id", b.id}, {"verified", b.verified}};
  if (b.line) json["line"] = *b.line;
  if (!b.message.empty()) json["message"] = b.message;
  return json;
}

Json ToJson(const Source& s) { return {{"name", s.name}, {"path", s.path}}; }

Json ToJson(const StackFrame& f) {
  return {{"id", f.id},
          {"name", f.name},
          {"source", ToJson(f.source)},
          {"line", f.line},
          {"column", f.column}};
}

// "expensive" is fixed to false, which lets the client fetch the scope's variables without being
// asked to.
Json ToJson(const Scope& s) {
  return {{"name", s.name},
          {"variablesReference", s.variablesReference},
          {"namedVariables", s.namedVariables},
          {"expensive", false}};
}

Json ToJson(const Variable& v) {
  Json json = {{"name", v.name}, {"value", v.value}, {"variablesReference", v.variablesReference}};
  // The test is on the optional, not on its number: a list with no items still sends
  // "indexedVariables": 0.
  if (v.indexedVariables) json["indexedVariables"] = *v.indexedVariables;
  return json;
}

Json ToJson(const Thread& t) { return {{"id", t.id}, {"name", t.name}}; }

// The script runs on one thread, so a stop is a stop of all of them.
Json ToJson(const StoppedEvent& e) {
  Json json = {{"reason", e.reason}, {"threadId", e.threadId}, {"allThreadsStopped", true}};
  if (!e.hitBreakpointIds.empty()) json["hitBreakpointIds"] = e.hitBreakpointIds;
  return json;
}

Json ToJson(const OutputEvent& e) { return {{"category", e.category}, {"output", e.output}}; }

// The double braces matter: a list holding one pair becomes the object {"exitCode": 0}, a single
// pair of braces would make the array ["exitCode", 0].
Json ToJson(const ExitedEvent& e) { return {{"exitCode", e.exitCode}}; }

namespace {

template <typename T>
Json Each(const std::vector<T>& items) {
  // Starts as an array because a default Json is null, and an empty list must go out as [].
  Json list = Json::array();
  for (const T& item : items) list.push_back(ToJson(item));
  return list;
}

}  // namespace

Json ToJson(const BreakpointsBody& b) { return {{"breakpoints", Each(b.breakpoints)}}; }
Json ToJson(const ThreadsBody& b) { return {{"threads", Each(b.threads)}}; }
// totalFrames counts the frames of this body, so a body with part of the stack would tell the
// client that there are no more.
Json ToJson(const StackTraceBody& b) {
  return {{"stackFrames", Each(b.stackFrames)}, {"totalFrames", b.stackFrames.size()}};
}
Json ToJson(const ScopesBody& b) { return {{"scopes", Each(b.scopes)}}; }
Json ToJson(const VariablesBody& b) { return {{"variables", Each(b.variables)}}; }
Json ToJson(const EvaluateBody& b) {
  Json json = {{"result", b.result}, {"variablesReference", b.variablesReference}};
  if (b.indexedVariables) json["indexedVariables"] = *b.indexedVariables;
  return json;
}
Json ToJson(const ContinueBody& b) { return {{"allThreadsContinued", b.allThreadsContinued}}; }

// request_seq ties the answer to the request it belongs to; the message's own number is not set
// here. A null [body] leaves the field out altogether.
Json Response(const Request& request, Json body) {
  Json json = {{"type", "response"},
               {"request_seq", request.seq},
               {"success", true},
               {"command", request.command}};
  if (!body.is_null()) json["body"] = std::move(body);
  return json;
}

// Takes the number and the command instead of a Request, so that it can also answer a message that
// did not convert to one.
Json ErrorResponse(std::int64_t seq, const std::string& command, const std::string& message) {
  return {{"type", "response"},
          {"request_seq", seq},
          {"success", false},
          {"command", command},
          {"message", message}};
}

Json Event(const std::string& name, Json body) {
  Json json = {{"type", "event"}, {"event", name}};
  if (!body.is_null()) json["body"] = std::move(body);
  return json;
}

}  // namespace zr::dap
