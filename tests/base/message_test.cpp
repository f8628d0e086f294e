// MessageCollapse: a run of equal lines reaches the receiver as one line
// with its count, lines keep their order, a line said once is unchanged,
// nested scopes leave the work to the outermost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/message.h"

namespace scannav {
namespace {

TEST(MessageCollapse, RunsOfEqualLinesBecomeOneLineWithTheirCount) {
  struct Case {
    const char* name;
    std::vector<std::string> said;
    const char* want;
  } cases[] = {
      {"nothing", {}, ""},
      {"a line once: exactly as given", {" ZELNAV: a"}, " ZELNAV: a\n"},
      {"a run, then another line", {"x", "x", "x", " y"}, "x (3 times)\n y\n"},
      {"runs apart stay apart, in order", {"x", "x", "y", "x", "x"}, "x (2 times)\ny\nx (2 times)\n"},
      {"a run at the end is released with the scope", {"a", "b", "b"}, "a\nb (2 times)\n"},
      {"lines differing in a blank are different", {"x", " x"}, "x\n x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageCapture capture;
    {
      const MessageCollapse collapse;
      for (const std::string& s : c.said) message(s);
    }
    EXPECT_EQ(capture.text(), c.want);
  }
}

TEST(MessageCollapse, NestedScopesAndLinesTooLongToHold) {
  MessageCapture capture;
  const std::string long_line(kMessageSinkCapacity, 'L');
  {
    const MessageCollapse outer;
    message("n");
    {
      const MessageCollapse inner;  // the call of an entry inside another's
      message("n");
    }
    message("n");
    message(long_line);  // not held: goes on at once, after the run before it
    message(long_line);
  }
  EXPECT_EQ(capture.text(), "n (3 times)\n" + long_line + "\n" + long_line + "\n");
  // 4000 lines of one text come out as one line.
  MessageCapture many;
  {
    const MessageCollapse collapse;
    for (int k = 0; k < 4000; ++k) message("Scan line times before available orbit data");
  }
  EXPECT_EQ(many.text(), "Scan line times before available orbit data (4000 times)\n");
}

}  // namespace
}  // namespace scannav
