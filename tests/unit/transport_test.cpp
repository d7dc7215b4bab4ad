// The framing of the authors' servers' messages: whole messages read back, and every kind of
// broken stream told as such, with the reading going on at the next message.
#include "tools/protocol/transport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zr::protocol {
namespace {

// The length counts the bytes of the body, not its characters, so bodies with bytes that are not
// UTF-8 are framed exactly too. {"n":"1"} gives "Content-Length: 9".
std::string Framed(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// What reading [stream] to its end gives: a word per message, "msg:" and the value of its
// "n" for a message.
std::vector<std::string> ReadAll(const std::string& stream, std::size_t maxBody = kMaxBody) {
  std::istringstream in(stream);
  std::ostringstream out;
  // One transport reads the whole stream, since going on after a broken message depends on where
  // the previous read left the input.
  Transport transport(in, out, maxBody);
  std::vector<std::string> seen;
  // The bound turns a reader that never reports End into a failure instead of a hang. The longest
  // case here needs four reads: three words and the End.
  for (int guard = 0; guard < 100; ++guard) {
    const ReadResult r = transport.Read();
    switch (r.status) {
      case ReadStatus::End: return seen;
      case ReadStatus::Message:
        // A message without "n" shows as "msg:?". value() throws if the message is not an object
        // or its "n" is not a string.
        seen.push_back("msg:" + r.message.value("n", std::string("?")));
        break;
      case ReadStatus::BadHeader: seen.push_back("bad-header"); break;
      case ReadStatus::TooLarge: seen.push_back("too-large"); break;
      case ReadStatus::Truncated: seen.push_back("truncated"); break;
      case ReadStatus::BadJson: seen.push_back("bad-json"); break;
    }
    // End has returned above, so what is left here is a broken message, which must come with a
    // text saying what was wrong.
    if (r.status != ReadStatus::Message) {
      EXPECT_FALSE(r.problem.empty());
    }
  }
  ADD_FAILURE() << "the reading did not end";
  return seen;
}

TEST(Transport, ReadsMessagesAndTellsEachBrokenOneThenGoesOn) {
  const std::string one = Framed(R"({"n":"1"})");
  const std::string two = Framed(R"({"n":"2"})");
  struct Case {
    const char* what;
    std::string stream;
    std::vector<std::string> seen;
  };
  const std::string deep(100000, '[');
  // With a length of 4 the body is {"n" and the rest, :"1"}, runs straight into the next
  // "Content-Length: 9" with no line break between; the second message must still be found. With a
  // length of 3 the rest begins eq": 1, whose colon makes it pass for a header line.
  const Case cases[] = {
      {"two messages back to back", one + two, {"msg:1", "msg:2"}},
      {"blank lines between messages, LF line ends, other headers, any case",
       "\r\n\n" + one + "content-length: 9\nContent-Type: application/json\n\n{\"n\":\"3\"}",
       {"msg:1", "msg:3"}},
      {"no Content-Length", "Content-Type: x\r\n\r\n{\"n\":\"0\"}" + two, {"bad-header", "msg:2"}},
      {"a length that is no number",
       "Content-Length: ten\r\n\r\n{}" + two,
       {"bad-header", "msg:2"}},
      {"a header line without a colon", "hello\r\n\r\n" + two, {"bad-header", "msg:2"}},
      {"a length too short cuts the JSON",
       "Content-Length: 4\r\n\r\n{\"n\":\"1\"}" + two,
       {"bad-json", "bad-header", "msg:2"}},
      {"a length too short leaves what looks like a header before the next",
       "Content-Length: 3\r\n\r\n{\"seq\": 1, \"n\": \"1\"}" + two,
       {"bad-json", "bad-header", "msg:2"}},
      {"a body that is not JSON", Framed("{nope") + two, {"bad-json", "msg:2"}},
      {"bytes that are not UTF-8", Framed("{\"n\":\"\xff\xfe\"}") + two, {"bad-json", "msg:2"}},
      {"nesting deeper than the parser should recurse", Framed(deep) + two, {"bad-json", "msg:2"}},
      {"the stream ends inside the body", "Content-Length: 50\r\n\r\n{\"n\"", {"truncated"}},
      {"the stream ends inside the headers", "Content-Length: 5\r\n", {"truncated"}},
      {"a header line too long",
       std::string(10000, 'x') + "\r\n\r\n" + two,
       {"bad-header", "msg:2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.stream), c.seen) << c.what;
}

// A server answers a broken message at once: reading it takes no byte of the message after
// it, which a client sends only once it has the answer.
TEST(Transport, TellsABrokenHeaderWithoutReadingOn) {
  for (const std::string& broken :
       std::vector<std::string>{"Content-Length: ten\r\n\r\n{}", "hello\r\n\r\n",
                                "Content-Type: x\r\n\r\n{}", std::string(5000, 'x') + "\r\n\r\n"}) {
    std::istringstream in(broken + Framed(R"({"n":"2"})"));
    std::ostringstream out;
    Transport transport(in, out);
    EXPECT_EQ(transport.Read().status, ReadStatus::BadHeader) << broken.substr(0, 20);
    // An upper bound, because the reader may stop before the "{}" that no valid length delimits.
    // On a failed stream tellg() gives -1, which the cast turns into the largest size, so that
    // fails here as well.
    EXPECT_LE(static_cast<std::size_t>(in.tellg()), broken.size()) << broken.substr(0, 20);
    const ReadResult next = transport.Read();
    // Stops the test on any other status, since operator[] on a const message needs the key to be
    // there.
    ASSERT_EQ(next.status, ReadStatus::Message) << broken.substr(0, 20);
    EXPECT_EQ(next.message["n"], "2");
  }
}

TEST(Transport, PassesOverABodyTooLargeAndReadsTheNextMessage) {
  // A bracket, 2000 blanks and a bracket are a valid empty array, so only its 2002 bytes, over the
  // limit of 1000 passed below, can get it refused.
  std::string array(2002, ' ');
  array.front() = '[';
  array.back() = ']';
  const std::string big = Framed(array);
  EXPECT_EQ(ReadAll(big + Framed(R"({"n":"2"})"), 1000),
            (std::vector<std::string>{"too-large", "msg:2"}));
}

TEST(Transport, WritesAFramedMessageWithBadBytesReplaced) {
  std::istringstream in;
  std::ostringstream out;
  Transport transport(in, out);
  // The byte 0xFF never occurs in UTF-8, and the JSON library's default dump throws on it.
  transport.Write(nlohmann::json{{"text", std::string("a\xff")}});
  // The bad byte becomes U+FFFD, three bytes in UTF-8, and the length must be counted after that:
  // 15 here, not 13.
  const std::string body = "{\"text\":\"a\xef\xbf\xbd\"}";
  EXPECT_EQ(out.str(), "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  // And what is written reads back.
  std::istringstream back(out.str());
  std::ostringstream none;
  Transport reader(back, none);
  const ReadResult r = reader.Read();
  ASSERT_EQ(r.status, ReadStatus::Message);
  EXPECT_EQ(r.message["text"], "a\xef\xbf\xbd");
}

}  // namespace
}  // namespace zr::protocol
