// Fixed-length texts, clipping, clearing and display pictures.
#include "runtime/core/values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// Checks how values are stored, compared, cleared and shown, mostly through tables of inputs and
// expected results. Fixed texts are padded with blanks or cut to their length, yet compare as if
// trailing blanks were absent, and clipping follows the same rule. Pictures then turn numbers and
// texts into columns of a given width. The tests share no state, so each can be read and changed
// alone.
class ValuesTest : public testing_support::TempDirTest {};

// Only the stored text is cut, not the one it is compared with: "abcdefgh" is kept as "abcde" and
// no longer equals "abcdefgh".
TEST_F(ValuesTest, FixedTextPadsCutsAndComparesWithoutTrailingBlanks) {
    struct Case {
        const char* assigned;
        const char* stored;  // all five characters
        const char* equal_to;
        const char* different_from;
    };
    const Case cases[] = {
        {"", "     ", "", "a"},
        {" ", "     ", "", "  x"},
        {"ab", "ab   ", "ab ", " ab"},
        {"abcde", "abcde", "abcde   ", "abcd"},
        {"abcdefgh", "abcde", "abcde", "abcdefgh"},
        {"a b", "a b  ", "a b", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("assigned \"") + c.assigned + "\"");
        rt::FixedText<5> text;
        text = c.assigned;
        EXPECT_EQ(text.view(), c.stored);
        EXPECT_TRUE(text == c.equal_to);
        EXPECT_FALSE(text == c.different_from);
        EXPECT_EQ(text.blank(), rt::clip_view(c.stored).empty());
    }
}

// Lengths do not matter because trailing blanks are ignored on both sides: a blank in one
// character and 512 blanks both count as the empty text.
TEST_F(ValuesTest, OneBlankEqualsTheEmptyTextAcrossLengths) {
    rt::FixedText<1> blank(" ");
    rt::FixedText<512> empty;
    EXPECT_TRUE(blank == "");
    EXPECT_TRUE(blank == empty);
    EXPECT_TRUE(empty == blank);
    rt::FixedText<1> digit("3");
    EXPECT_FALSE(digit == "");
    EXPECT_TRUE(digit == "3  ");
}

// "ab" and "ab " must be neither less nor greater than each other, or equal texts could be sorted
// apart.
TEST_F(ValuesTest, OrderIgnoresTrailingBlanks) {
    rt::FixedText<6> a("ab"), b("ab "), c("abc"), d("b");
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(a < c);
    EXPECT_TRUE(c < d);
}

// Only blanks are removed, so in "x\t " the tab stays and protects what stands before it.
TEST_F(ValuesTest, ClipRemovesOnlyTrailingBlanks) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"   ", ""}, {"  a  ", "  a"}, {"a b", "a b"}, {"x\t ", "x\t"}};
    for (const auto& [text, clipped] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(rt_clip(text), clipped);
    }
    // The last character kept at every place of texts a few words long, and
    // no character kept at all.
    for (std::size_t size = 0; size <= 140; ++size) {
        for (std::size_t last = 0; last <= size; ++last) {
            std::string text(size, ' ');
            // When last equals size the text stays all blank and must clip to nothing; writing at
            // text[size] would overwrite the string's terminator.
            if (last < size)
                text[last] = 'x';
            SCOPED_TRACE(text + "|");
            EXPECT_EQ(rt::clip_view(text), last < size ? text.substr(0, last + 1) : "");
        }
    }
}

// CLEAR_LOWEST follows the variable's own type, so a 16-bit value gets INT16_MIN and not the
// 32-bit lowest.
TEST_F(ValuesTest, ClearGivesZeroBlankOrLowest) {
    int32_t i = 77;
    rt_clear_value(i);
    EXPECT_EQ(i, 0);
    rt_clear_value(i, rt::CLEAR_LOWEST);
    EXPECT_EQ(i, INT32_MIN);
    int16_t s = 5;
    rt_clear_value(s, rt::CLEAR_LOWEST);
    EXPECT_EQ(s, INT16_MIN);
    rt::FixedText<4> t("abcd");
    rt_clear_value(t);
    EXPECT_EQ(t.view(), "    ");
}

// The width is a minimum, so wide numbers are never cut. It counts digits without the sign: -42
// under n6 takes 7 characters, four blanks and then "-42", while 42 takes 6.
TEST_F(ValuesTest, NumericPictures) {
    struct Case {
        const char* picture;
        long long value;
        const char* text;
    };
    const Case cases[] = {
        {"n1", 0, "0"},           {"n1", 7, "7"},
        {"n1", 12, "12"},  // too wide: shown in full
        {"n1", -3, "-3"},         {"n6", 42, "    42"},
        {"n6", 123456, "123456"}, {"n6", 1234567, "1234567"},
        {"n6", -42, "    -42"},   {"n_3", 1, "  1"},
        {"n_3", 12, " 12"},       {"n_3", 123, "123"},
        {"n_3", 1234, "1234"},    {"n_3", -2147483648LL, "-2147483648"},
        {"N3", 5, "  5"},         {"n", 5, "5"},  // no width: plain text
        {"nx", 5, "5"},                           // unusable width: plain text
        {"s10", 5, "5"},                          // not a numeric picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " " + std::to_string(c.value));
        EXPECT_EQ(rt_format_picture(c.value, c.picture), c.text);
    }
}

// Here the width is exact, unlike for numbers: short texts are padded on the right and long ones
// cut. "  1    Child 1" has 14 characters, so s200 adds 186 blanks.
TEST_F(ValuesTest, StringPictures) {
    struct Case {
        const char* picture;
        const char* value;
        std::string text;
    };
    const Case cases[] = {
        {"s10", "", std::string(10, ' ')},
        {"s10", "Parent 1", "Parent 1  "},
        {"s10", "abcdefghijklmn", "abcdefghij"},
        {"s200", "  1    Child 1", "  1    Child 1" + std::string(186, ' ')},
        {"S3", "abcd", "abc"},
        {"n3", "abc", "abc"},  // not a string picture: the text as it is
        {"s", "abc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " \"" + c.value + "\"");
        EXPECT_EQ(rt_format_picture(std::string_view(c.value), c.picture), c.text);
    }
}

}  // namespace
