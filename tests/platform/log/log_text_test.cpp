// Text from outside on its way into a log line or onto a terminal: nothing in it may end the
// line, start an escape sequence or change how the terminal reads what follows.
#include "platform/log/log_text.h"

#include <gtest/gtest.h>

#include <string>

namespace torq {
namespace {

struct MaskCase {
  const char* name;
  std::string text;
  std::string masked;
};

class MaskedForLogCases : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskedForLogCases, LeavesNothingATerminalActsOn) { EXPECT_EQ(MaskedForLog(GetParam().text), GetParam().masked); }

// The bad rows first.
INSTANTIATE_TEST_SUITE_P(
    Rows, MaskedForLogCases,
    ::testing::Values(MaskCase{"CarriageReturnAndLineFeed", "a\r\nb", "a??b"},
                      MaskCase{"EscapeAndBell", "\x1b]0;title\x07", "?]0;title?"}, MaskCase{"Delete", "a\x7f", "a?"},
                      // C1 controls, in UTF-8: U+009B (the one-byte CSI) and U+0085 (next line).
                      MaskCase{"C1ControlSequenceIntroducer",
                               "a\xc2\x9b"
                               "31m",
                               "a?31m"},
                      MaskCase{"NextLine",
                               "a\xc2\x85"
                               "b",
                               "a?b"},
                      // Line and paragraph separators.
                      MaskCase{"LineSeparator",
                               "a\xe2\x80\xa8"
                               "b",
                               "a?b"},
                      MaskCase{"ParagraphSeparator",
                               "a\xe2\x80\xa9"
                               "b",
                               "a?b"},
                      // Marks that turn the rest of the line around.
                      MaskCase{"RightToLeftOverride",
                               "a\xe2\x80\xae"
                               "b",
                               "a?b"},
                      // Invalid UTF-8: a lone C1 byte, a cut sequence, an overlong slash, a surrogate.
                      MaskCase{"LoneC1Byte",
                               "a\x9b"
                               "b",
                               "a?b"},
                      MaskCase{"CutSequence", "a\xe2\x80", "a??"},
                      MaskCase{"OverlongSlash",
                               "a\xc0\xaf"
                               "b",
                               "a??b"},
                      MaskCase{"Surrogate",
                               "a\xed\xa0\x80"
                               "b",
                               "a???b"},
                      // What passes as it is.
                      MaskCase{"PlainText", "Torq Customizer 1.2", "Torq Customizer 1.2"},
                      MaskCase{"Accents", "Caf\xc3\xa9 \xc3\xbc", "Caf\xc3\xa9 \xc3\xbc"},
                      MaskCase{"NonBreakingSpace",
                               "a\xc2\xa0"
                               "b",
                               "a\xc2\xa0"
                               "b"},
                      MaskCase{"FourByteCharacter", "\xf0\x9f\x8e\xae", "\xf0\x9f\x8e\xae"}),
    [](const ::testing::TestParamInfo<MaskCase>& row) { return row.param.name; });

TEST(MaskedForLog, KeepsAtMostMaxLengthBytes) {
  EXPECT_EQ(MaskedForLog("abcdef", 3), "abc");
  // A character cut by the limit is not left half there.
  EXPECT_EQ(MaskedForLog("ab\xc3\xa9", 3), "ab?");
}

}  // namespace
}  // namespace torq
