// The transport of the authors' servers (the language server and the debug adapter): JSON
// messages framed by a "Content-Length" header on a byte stream, read and written whole. It
// knows nothing of what the messages mean.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zr::protocol {

// The largest message body read; a longer one is passed over and told as TooLarge.
inline constexpr std::size_t kMaxBody = 16u << 20;
// The longest header line read; a longer one is a bad header.
inline constexpr std::size_t kMaxHeaderLine = 4096;

// What reading the next message gave.
enum class ReadStatus {
  Message,    // [message] holds the message
  End,        // the stream ended where a message could start
  BadHeader,  // the headers are not "Name: value" lines, or name no usable Content-Length
  TooLarge,   // the body is longer than kMaxBody; it has been passed over
  Truncated,  // the stream ended inside a message
  BadJson,    // the body is not one JSON value in UTF-8
};

struct ReadResult {
  ReadStatus status = ReadStatus::End;
  nlohmann::json message;
  // What was wrong, in words, for every status but Message and End.
  std::string problem;
};

class Transport {
 public:
  // Reads from [in] and writes to [out], which stay open while the transport is used.
  Transport(std::istream& in, std::ostream& out, std::size_t maxBody = kMaxBody);

  // The next message. After a bad header the reading goes on at the next line that starts a
  // header, so one broken message does not end the stream; the bytes up to it are passed
  // over by the next Read, so that a broken message is told without waiting for the next.
  ReadResult Read();
  // Writes [message] with its header and flushes; texts that are not UTF-8 are written with
  // U+FFFD in place of their bad bytes.
  void Write(const nlohmann::json& message);

 private:
  // The next header line without its line end, or false at the end of the stream or when the
  // line is longer than kMaxHeaderLine (then [tooLong] is set).
  bool ReadHeaderLine(std::string& line, bool& tooLong);
  // Passes over bytes up to the next "Content-Length:", which the next header line starts
  // with: first in the rest of [line], a header line read already, from its second byte on,
  // then in the stream.
  void SkipToNextHeader(std::string_view line);
  // SkipToNextHeader([line]) at the start of the next Read.
  void SkipLater(std::string_view line);
  // The body of [length] bytes that follows the headers.
  ReadResult ReadBody(std::size_t length);

  std::istream& in_;
  std::ostream& out_;
  std::size_t maxBody_;
  // Bytes read ahead that the next header line starts with; the whole line when
  // [pendingLine_] is set.
  std::string pending_;
  bool pendingLine_ = false;
  // A skip to the next header that the next Read makes first, from the header line kept.
  bool skipPending_ = false;
  std::string skipFrom_;
};

}  // namespace zr::protocol
