// List formats: what the parser reads from a format, and what it rejects.
#include "runtime/ui/lists/list_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using rt::ui::ListColumn;
using rt::ui::ListFormat;

// Two table-driven tests run format strings through parse_list_format. One compares the resulting
// columns, field total and tree and heading flags with expected values; the other checks that a
// bad string gives false, an explanatory error and an unchanged output. Every row gets a fresh
// ListFormat, so rows don't depend on each other, and SCOPED_TRACE puts the format text in a
// failure message.
class ListFormatTest : public testing_support::TempDirTest {};

// The defaults of -1 mean the column has no such field, so a row spells out only the modifiers its
// format uses.
ListColumn column(int width, char align, std::string heading, std::string picture, int field,
                  int colour = -1, int icon = -1, int level = -1) {
    ListColumn c;
    c.width = width;
    c.align = align;
    c.heading = std::move(heading);
    c.picture = std::move(picture);
    c.field = field;
    c.colour_field = colour;
    c.icon_field = icon;
    c.level_field = level;
    return c;
}

// Field numbers run on across columns: the value comes first, then four fields for '*', one for
// 'I' and one for 'T'. In "800L*IT@s200@" the value is 0, the colour starts at 1, the icon is 5
// and the level is 6, so 7 fields are used. Writing "TI" instead of "IT" doesn't change this
// order: the icon still precedes the level.
TEST_F(ListFormatTest, ReadsColumnsAndTheFieldsTheyUse) {
    struct Case {
        const char* format;
        std::vector<ListColumn> columns;
        int fields_used;
        bool tree;
        bool headings;
    };
    const Case cases[] = {
        {"6L@n1@40C~Parent~@s10@",
         {column(6, 'L', "", "n1", 0), column(40, 'C', "Parent", "s10", 1)},
         2,
         false,
         true},
        {"800L*IT@s200@", {column(800, 'L', "", "s200", 0, 1, 5, 6)}, 7, true, false},
        {"800LT@s200@", {column(800, 'L', "", "s200", 0, -1, -1, 1)}, 2, true, false},
        {"10R@n_3@", {column(10, 'R', "", "n_3", 0)}, 1, false, false},
        {"20lTI~Name~@s5@5r@n6@",
         {column(20, 'L', "Name", "s5", 0, -1, 1, 2), column(5, 'R', "", "n6", 3)},
         4,
         true,
         true},
        {"30C*~Both~@s3@", {column(30, 'C', "Both", "s3", 0, 1)}, 5, false, true},
        {"0L~~@s1@", {column(0, 'L', "", "s1", 0)}, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ListFormat format;
        // Starting with text in the string proves that a successful parse clears an old error.
        std::string error = "stale";
        ASSERT_TRUE(rt::ui::parse_list_format(c.format, format, error)) << error;
        EXPECT_TRUE(error.empty());
        // This must stop the test on a mismatch, because the loop below indexes format.columns by
        // the expected count.
        ASSERT_EQ(format.columns.size(), c.columns.size());
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            SCOPED_TRACE("column " + std::to_string(i + 1));
            const ListColumn& got = format.columns[i];
            const ListColumn& want = c.columns[i];
            EXPECT_EQ(got.width, want.width);
            EXPECT_EQ(got.align, want.align);
            EXPECT_EQ(got.heading, want.heading);
            EXPECT_EQ(got.picture, want.picture);
            EXPECT_EQ(got.field, want.field);
            EXPECT_EQ(got.colour_field, want.colour_field);
            EXPECT_EQ(got.icon_field, want.icon_field);
            EXPECT_EQ(got.level_field, want.level_field);
        }
        EXPECT_EQ(format.fields_used, c.fields_used);
        EXPECT_EQ(format.tree(), c.tree);
        EXPECT_EQ(format.headings(), c.headings);
    }
}

// Columns are counted from 1 in the messages. Nothing may separate two columns: in "6L@n1@ 4L@n1@"
// the space stands where the second width should start, so that width is reported missing.
TEST_F(ListFormatTest, RejectsMalformedFormatsNamingThemAndTheFault) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "no columns"},
        {"L@s10@", "column 1: a width is missing"},
        {"6L@n1@L@s1@", "column 2: a width is missing"},
        {"6", "column 1: the alignment is missing"},
        {"6X@n1@", "column 1: the alignment must be L, C or R"},
        {"6L", "column 1: the picture is missing"},
        {"6L~Head~", "column 1: the picture is missing"},
        {"6L@n1", "column 1: the picture has no closing '@'"},
        {"6L~Head@n1@", "column 1: the heading has no closing '~'"},
        {"6L~A~~B~@n1@", "column 1: it has two headings"},
        {"6L**@n1@", "column 1: the modifier '*' is given twice"},
        {"6LTT@n1@", "column 1: the modifier 'T' is given twice"},
        {"6LQ@n1@", "column 1: 'Q' is not a modifier"},
        {"6L@@", "column 1: \"\" is not a picture"},
        {"6L@x3@", "column 1: \"x3\" is not a picture"},
        {"6L@s@", "column 1: \"s\" is not a picture"},
        {"6L@s_3@", "column 1: \"s_3\" is not a picture"},
        {"6L@n1x@", "column 1: \"n1x\" is not a picture"},
        {"99999L@n1@", "column 1: the width exceeds 32767"},
        {"6L@n1@ 4L@n1@", "column 2: a width is missing"},
    };
    for (const auto& [text, fault] : cases) {
        SCOPED_TRACE(text);
        ListFormat format;
        format.fields_used = 42;  // a failed parse leaves the format alone
        std::string error;
        EXPECT_FALSE(rt::ui::parse_list_format(text, format, error));
        // The message must quote the whole format, even an empty one, which appears as a bare pair
        // of quotes.
        EXPECT_NE(error.find(std::string("\"") + text + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(fault), std::string::npos) << error;
        EXPECT_EQ(format.fields_used, 42);
        // Rows such as "6L@n1@L@s1@" fail only at column 2, so this also shows that the valid
        // first column isn't left in the output.
        EXPECT_TRUE(format.columns.empty());
    }
}

}  // namespace
