// Content-Length framing: header lines up to an empty line, then exactly that many bytes of
// JSON. A broken message is told as such and the reading goes on at the next header.
#include "tools/protocol/transport.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace zr::protocol {

namespace {

constexpr std::string_view kLengthHeader = "content-length:";
// JSON nested deeper than this is refused before it is parsed (the parser recurses).
constexpr int kMaxDepth = 256;

int Lower(int c) { return std::tolower(static_cast<unsigned char>(c)); }

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != prefix[i]) return false;
  return true;
}

// Whether [body] nests arrays and objects at most kMaxDepth deep (brackets inside strings do
// not count).
bool ShallowEnough(std::string_view body) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// Whether [name] can be a header's name: letters, digits and "-". What is left of a body cut
// short by its length is not, even where it holds a colon.
bool IsHeaderName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  return true;
}

// The decimal [text] (blanks around it allowed) as a size, or false.
bool ParseLength(std::string_view text, std::size_t& length) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty() || text.size() > 12) return false;
  length = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    length = length * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

ReadResult Failure(ReadStatus status, std::string problem) {
  ReadResult result;
  result.status = status;
  result.problem = std::move(problem);
  return result;
}

}  // namespace

Transport::Transport(std::istream& in, std::ostream& out, std::size_t maxBody)
    : in_(in), out_(out), maxBody_(maxBody) {}

bool Transport::ReadHeaderLine(std::string& line, bool& tooLong) {
  line = std::move(pending_);
  pending_.clear();
  tooLong = false;
  if (pendingLine_) {
    pendingLine_ = false;
    return true;
  }
  for (;;) {
    const int c = in_.get();
    if (c == std::char_traits<char>::eof()) {
      if (line.empty()) return false;
      break;
    }
    if (c == '\n') break;
    if (line.size() >= kMaxHeaderLine) {
      tooLong = true;
      return false;
    }
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void Transport::SkipToNextHeader(std::string_view line) {
  for (std::size_t at = 1; at + kLengthHeader.size() <= line.size(); ++at) {
    if (StartsWithIgnoringCase(line.substr(at), kLengthHeader)) {
      pending_ = std::string(line.substr(at));
      pendingLine_ = true;
      return;
    }
  }
  std::size_t matched = 0;
  for (;;) {
    const int c = in_.get();
    if (c == std::char_traits<char>::eof()) return;
    if (Lower(c) == kLengthHeader[matched]) {
      if (++matched == kLengthHeader.size()) {
        pending_ = "Content-Length:";
        return;
      }
    } else {
      matched = Lower(c) == kLengthHeader[0] ? 1 : 0;
    }
  }
}

void Transport::SkipLater(std::string_view line) {
  skipFrom_ = std::string(line);
  skipPending_ = true;
}

ReadResult Transport::Read() {
  if (skipPending_) {
    skipPending_ = false;
    SkipToNextHeader(std::exchange(skipFrom_, {}));
  }
  std::string line;
  bool tooLong = false;
  bool any = false;
  bool haveLength = false;
  std::size_t length = 0;
  for (;;) {
    if (!ReadHeaderLine(line, tooLong)) {
      if (tooLong) {
        SkipLater({});
        return Failure(ReadStatus::BadHeader, "a header line is too long");
      }
      if (!any) return ReadResult{};
      return Failure(ReadStatus::Truncated, "the stream ended inside the headers");
    }
    if (line.empty()) {
      if (any) break;
      continue;  // blank lines between messages
    }
    any = true;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || !IsHeaderName(std::string_view(line).substr(0, colon))) {
      SkipLater(line);
      return Failure(ReadStatus::BadHeader, "a header line is not \"Name: value\"");
    }
    if (StartsWithIgnoringCase(line, kLengthHeader)) {
      if (!ParseLength(std::string_view(line).substr(kLengthHeader.size()), length)) {
        SkipLater(line);
        return Failure(ReadStatus::BadHeader, "the Content-Length is not a number");
      }
      haveLength = true;
    }
  }
  if (!haveLength) {
    SkipLater({});
    return Failure(ReadStatus::BadHeader, "the message has no Content-Length header");
  }
  return ReadBody(length);
}

ReadResult Transport::ReadBody(std::size_t length) {
  if (length > maxBody_) {
    // Read and dropped a piece at a time: istream::ignore looks at the byte after the last
    // one it passes over, and would wait for the next message on a pipe.
    char piece[1 << 16];
    for (std::size_t left = length; left > 0;) {
      const std::size_t n = std::min(left, sizeof piece);
      in_.read(piece, static_cast<std::streamsize>(n));
      if (static_cast<std::size_t>(in_.gcount()) < n)
        return Failure(ReadStatus::Truncated, "the stream ended inside the message");
      left -= n;
    }
    return Failure(ReadStatus::TooLarge,
                   "the message is longer than " + std::to_string(maxBody_ >> 20) + " MiB");
  }
  std::string body(length, '\0');
  in_.read(body.data(), static_cast<std::streamsize>(length));
  if (static_cast<std::size_t>(in_.gcount()) < length)
    return Failure(ReadStatus::Truncated, "the stream ended inside the message");
  if (!ShallowEnough(body))
    return Failure(ReadStatus::BadJson, "the message nests more than 256 levels deep");
  ReadResult result;
  result.message = nlohmann::json::parse(body, nullptr, false);
  if (result.message.is_discarded())
    return Failure(ReadStatus::BadJson, "the message is not JSON in UTF-8");
  result.status = ReadStatus::Message;
  return result;
}

void Transport::Write(const nlohmann::json& message) {
  const std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  out_ << "Content-Length: " << body.size() << "\r\n\r\n" << body;
  out_.flush();
}

}  // namespace zr::protocol
