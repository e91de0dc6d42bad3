// The texts a notice hands the desktop: a body escaped for services that
// read markup, and a file's URI for the file manager.
#include "desktop/notice_text.h"

#include <gtest/gtest.h>

namespace brelquin {
namespace {

// Only &, < and > change in these rows; quotes, the newline and non-ASCII characters pass through
// as they are.
TEST(NoticeText, MarkupCharactersBecomeEntities) {
  struct Case {
    const char* text;
    const char* escaped;
  };
  // Input counts as plain text even where it already looks escaped: "&amp;" has its ampersand
  // escaped again and gives "&amp;amp;", so a reader of markup shows the original five characters.
  const Case cases[] = {
      {"https://a/watch?v=1&list=PL1<b>x</b>", "https://a/watch?v=1&amp;list=PL1&lt;b&gt;x&lt;/b&gt;"},
      {"<a href=\"x\">y</a>", "&lt;a href=\"x\"&gt;y&lt;/a&gt;"},
      {"&amp; stays visible", "&amp;amp; stays visible"},
      {"Download complete \u2014 saved to: /h/Videos\n\u00e9t\u00e9 'x'.mp4",
       "Download complete \u2014 saved to: /h/Videos\n\u00e9t\u00e9 'x'.mp4"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(escape_body_markup(c.text), c.escaped);
  }
}

TEST(NoticeText, FileUriKeepsOnlyUnreservedCharactersAndSlashes) {
  struct Case {
    std::string path;
    const char* uri;
  };
  // Escaping goes byte by byte, with uppercase hex: é is the two bytes C3 A9 and becomes %C3%A9,
  // and bytes that are not valid UTF-8, FF 80, still become %FF%80. A literal % turns into %25, so
  // it can't be taken for the start of an escape.
  const Case cases[] = {
      {"/home/u/Videos/clip.mp4", "file:///home/u/Videos/clip.mp4"},
      {"/home/u/Videos/A b#1?%.mp4", "file:///home/u/Videos/A%20b%231%3F%25.mp4"},
      {"/v/Az09-._~!$&'()*+,;=:@[]", "file:///v/Az09-._~%21%24%26%27%28%29%2A%2B%2C%3B%3D%3A%40%5B%5D"},
      {"/v/\u00e9t\u00e9 \U0001F600.mkv", "file:///v/%C3%A9t%C3%A9%20%F0%9F%98%80.mkv"},
      {"/v/tab\tnew\nline\\\"q\".webm", "file:///v/tab%09new%0Aline%5C%22q%22.webm"},
      {std::string("/v/\xff\x80", 5), "file:///v/%FF%80"},
      {"/", "file:///"},
  };
  // The trace names the failing row's input, since all rows share one expectation.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(file_uri(c.path), c.uri);
  }
}

}  // namespace
}  // namespace brelquin
