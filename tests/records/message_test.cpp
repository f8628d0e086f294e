// Message lines: fixed fields as the diagnostic files need them, free-format
// items, and capture of a thread's lines.
#include <gtest/gtest.h>

#include "base/message.h"

namespace scannav::test {
namespace {

TEST(Line, FixedFieldsRightAlignAndOverflowToStars) {
  EXPECT_EQ(Line().i(42, 7).str(), "     42");
  EXPECT_EQ(Line().i(-1234567, 7).str(), "*******");
  EXPECT_EQ(Line().f(2001.0, 12, 4).str(), "   2001.0000");
  EXPECT_EQ(Line().f(-0.00005, 9, 4).str(), "  -0.0001");
  EXPECT_EQ(Line().f(123456.0, 8, 4).str(), "********");
  EXPECT_EQ(Line().text("  ").i(3, 7).f(0.5, 14, 4).str(), "        3        0.5000");
}

TEST(Line, FreeFormatStartsWithOneBlankBetweenValues) {
  EXPECT_EQ(Line().item(12).item(0.5f).str(), " 12 0.5");
  EXPECT_EQ(Line().text(" Time shift applied").item(-2.0).str(), " Time shift applied -2");
  EXPECT_EQ(Line().item(0.1f).str(), " 0.1");  // shortest form of the float, not 0.100000001
}

TEST(MessageCapture, CollectsLinesOfThisThreadOnly) {
  MessageCapture outer;
  message(" first");
  {
    MessageCapture inner;
    Line().text(" second").item(2).put();
    EXPECT_EQ(inner.text(), " second 2\n");
  }
  message("");
  EXPECT_EQ(outer.text(), " first\n\n");
}

}  // namespace
}  // namespace scannav::test
