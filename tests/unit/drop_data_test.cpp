// The text a drop puts in the address: link lists split into lines before
// comment lines go, local files as paths, Latin-1 and UTF-8 text.
#include "input/drop_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brelquin {
namespace {

using namespace std::string_literals;

TEST(LinksOfUriList, LinesFirstThenCommentsAndEmptyLinesGo) {
  struct Case {
    const char* name;
    std::string list;
    std::vector<std::string> links;
  };
  const Case cases[] = {
      {"CR LF lines", "https://a.example/1\r\nhttps://b.example/2\r\n",
       {"https://a.example/1", "https://b.example/2"}},
      {"no line end after the last", "https://a.example/1", {"https://a.example/1"}},
      {"lone LF", "https://a.example/1\nhttps://b.example/2", {"https://a.example/1", "https://b.example/2"}},
      // A comment line goes whole, whatever it holds.
      {"comment lines", "# comment [exit 9]\r\nhttps://a.example/1\r\n#x y\r\n", {"https://a.example/1"}},
      {"a comment after spaces", "  # not a link\r\nhttps://a.example/1", {"https://a.example/1"}},
      // White space inside a line is the line's own.
      {"spaces inside a line", "https://a.example/a b\r\n", {"https://a.example/a b"}},
      {"spaces around a line", " \thttps://a.example/1 \r\n", {"https://a.example/1"}},
      {"empty lines", "\r\n\r\nhttps://a.example/1\r\n\r\n", {"https://a.example/1"}},
      {"only comments", "# a\r\n# b\r\n", {}},
      {"nothing", "", {}},
      {"a local file", "file:///home/me/caf%C3%A9%20x.mp4\r\n", {"/home/me/caf\xC3\xA9 x.mp4"}},
      {"an escape cut short", "file:///a%2\r\nfile:///b%zz", {"/a%2", "/b%zz"}},
      {"a link keeps its escapes", "https://a.example/%20", {"https://a.example/%20"}},
      // As Nemo hands a file over: no line end is left, nor any escape.
      {"a file from the file manager", "file:///home/me/Second%20Clip.mp4\r\n",
       {"/home/me/Second Clip.mp4"}},
      {"a lone CR at the end", "file:///home/me/a.mp4\r", {"/home/me/a.mp4"}},
      {"this machine as the host", "file://localhost/home/me/a%20b.mp4", {"/home/me/a b.mp4"}},
      {"another host", "file://nas/share/a.mp4\r\n", {"file://nas/share/a.mp4"}},
      {"no path", "file://\r\n", {"file://"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(links_of_uri_list(c.list), c.links);
  }
}

TEST(TextOfDrop, LinkListsJoinedTextDecodedLineEndsPlain) {
  struct Case {
    const char* target;
    const char* type;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"text/uri-list", "text/uri-list", "# c\r\nhttps://a.example/1\r\nhttps://b.example/2\r\n",
       "https://a.example/1 https://b.example/2"},
      {"text/plain;charset=utf-8", "text/plain;charset=utf-8", "caf\xC3\xA9\r\n[exit 3]\n",
       "caf\xC3\xA9\n[exit 3]\n"},
      {"UTF8_STRING", "UTF8_STRING", "\xF0\x9F\x98\x80 a\0b"s, "\xF0\x9F\x98\x80 a\0b"s},
      // STRING is Latin-1, whatever was asked for.
      {"STRING", "STRING", "caf\xE9", "caf\xC3\xA9"},
      {"TEXT", "STRING", "\xA0\xFF", "\xC2\xA0\xC3\xBF"},
      {"text/plain", "text/plain", "caf\xC3\xA9", "caf\xC3\xA9"},
      // A lone CR stays: only CR LF is a line end.
      {"text/plain", "text/plain", "a\rb\r\n", "a\rb\n"},
      // Text of links alone, one a line, is a link list: a file manager
      // offers the files it drags so, line ends and all.
      {"text/plain;charset=utf-8", "text/plain;charset=utf-8", "file:///home/me/Second%20Clip.mp4\r\n",
       "/home/me/Second Clip.mp4"},
      {"UTF8_STRING", "UTF8_STRING", "file:///a/1.mp4\r\nfile:///b/2%202.mp4\r\n", "/a/1.mp4 /b/2 2.mp4"},
      {"text/plain", "text/plain", "https://example.com/watch?v=x\n", "https://example.com/watch?v=x"},
      {"STRING", "STRING", "\r\n  https://a.example/1 \r\n\r\n", "https://a.example/1"},
      // Anything else in it, and it stays the text it is.
      {"text/plain", "text/plain", "https://a.example/1\nhello\n", "https://a.example/1\nhello\n"},
      {"text/plain", "text/plain", "see https://a.example/1\r\n", "see https://a.example/1\n"},
      {"text/plain", "text/plain", "file:///a.mp4\r\n# note\r\n", "file:///a.mp4\n# note\n"},
      {"text/plain", "text/plain", "://x\n", "://x\n"},
      {"text/plain", "text/plain", "1http://x\n", "1http://x\n"},
      {"text/plain", "text/plain", "https://a\rb\n", "https://a\rb\n"},
      {"text/plain", "text/plain", "\r\n\r\n", "\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " as " + c.type);
    EXPECT_EQ(text_of_drop(c.target, c.type, c.bytes), c.text);
  }
}

}  // namespace
}  // namespace brelquin
