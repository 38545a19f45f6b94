/*
 * Turns the text of a list format into columns and gives each column the numbers of the queue
 * fields it reads. One reader object walks the text with a single position shared by its steps:
 * width, alignment, modifiers and picture are read in that order for each column, and field
 * numbers are handed out once the column has been read whole. The first step that fails leaves its
 * message in the reader, and the parse ends there with the column's number added.
 */
#include "runtime/ui/lists/list_format.h"

#include <cctype>

namespace rt::ui {

namespace {

constexpr int MAX_WIDTH = 32767;

// Reads one format left to right; every step either advances or fails with
// a message about the column being read.
class FormatReader {
  public:
    explicit FormatReader(std::string_view text) : text_(text) {}

    // Adds columns to format as it goes, so after a failure format holds the columns read before
    // the bad one; parse_list_format passes a local for this reason.
    bool read(ListFormat& format, std::string& error) {
        if (text_.empty())
            return fail("it has no columns", error);
        while (pos_ < text_.size()) {
            ++column_number_;
            ListColumn column;
            if (!read_column(column))
                return fail(problem_, error);
            // Fields are numbered across the whole format, not per column. For "800L*IT@s200@" the
            // text is field 0, the colours 1 to 4, the icon 5 and the level 6, which leaves
            // fields_used at 7.
            column.field = format.fields_used++;
            if (colours_) {
                column.colour_field = format.fields_used;
                // The model reads colour_field + 0 to + 3, so all four numbers are reserved
                // together.
                format.fields_used += 4;
            }
            if (icon_)
                column.icon_field = format.fields_used++;
            if (level_)
                column.level_field = format.fields_used++;
            format.columns.push_back(std::move(column));
        }
        return true;
    }

  private:
    bool read_column(ListColumn& column) {
        // The flags belong to one column; left set, they would give the next column fields it does
        // not name and reject its own modifiers as repeated.
        colours_ = icon_ = level_ = false;
        return read_width(column) && read_align(column) && read_modifiers(column) &&
               read_picture(column);
    }

    bool read_width(ListColumn& column) {
        std::size_t start = pos_;
        long width = 0;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            width = width * 10 + (text_[pos_++] - '0');
            // Checked after each digit, so a long run of digits stops before the number can
            // overflow.
            if (width > MAX_WIDTH)
                return problem("the width exceeds 32767");
        }
        if (pos_ == start)
            return problem("a width is missing");
        column.width = static_cast<int>(width);
        return true;
    }

    bool read_align(ListColumn& column) {
        if (pos_ >= text_.size())
            return problem("the alignment is missing");
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_])));
        if (c != 'L' && c != 'C' && c != 'R')
            return problem("the alignment must be L, C or R");
        column.align = c;
        ++pos_;
        return true;
    }

    // Modifiers and an optional heading, in any order, up to the picture.
    bool read_modifiers(ListColumn& column) {
        bool heading = false;
        // Running out of text also ends the loop; read_picture then reports the missing picture.
        while (pos_ < text_.size() && text_[pos_] != '@') {
            char c = text_[pos_];
            if (c == '~') {
                // A local flag is used because "~~" is a heading too, though an empty one that
                // headings() does not count.
                if (heading)
                    return problem("it has two headings");
                heading = true;
                if (!read_delimited('~', column.heading, "the heading has no closing '~'"))
                    return false;
                continue;
            }
            // Unlike the alignment and picture letters, modifiers must be capitals: 'i' is
            // refused.
            bool* flag = c == '*' ? &colours_ : c == 'I' ? &icon_ : c == 'T' ? &level_ : nullptr;
            if (flag == nullptr)
                return problem(std::string("'") + c + "' is not a modifier");
            if (*flag)
                return problem(std::string("the modifier '") + c + "' is given twice");
            *flag = true;
            ++pos_;
        }
        return true;
    }

    bool read_picture(ListColumn& column) {
        if (pos_ >= text_.size())
            return problem("the picture is missing");
        if (!read_delimited('@', column.picture, "the picture has no closing '@'"))
            return false;
        if (!valid_picture(column.picture))
            return problem("\"" + column.picture + "\" is not a picture");
        return true;
    }

    // Reads from the opening delimiter at pos_ to its closing one.
    bool read_delimited(char delimiter, std::string& out, const char* unterminated) {
        // The first matching delimiter closes the text, with no way to escape one. A heading may
        // contain '@', since the whole heading is skipped before the modifier loop looks for the
        // picture.
        std::size_t end = text_.find(delimiter, pos_ + 1);
        if (end == std::string_view::npos)
            return problem(unterminated);
        out = std::string(text_.substr(pos_ + 1, end - pos_ - 1));
        pos_ = end + 1;
        return true;
    }

    // "n", "s" or their capitals, an optional '_' after "n", and digits.
    static bool valid_picture(std::string_view p) {
        if (p.empty())
            return false;
        char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(p[0])));
        if (kind != 'n' && kind != 's')
            return false;
        std::string_view digits = p.substr(1);
        // Only "n" may have the '_': "n_10" passes, while in "s_10" it fails the digit test.
        if (kind == 'n' && !digits.empty() && digits[0] == '_')
            digits.remove_prefix(1);
        if (digits.empty() || digits.size() > 4)
            return false;
        for (char d : digits)
            if (!std::isdigit(static_cast<unsigned char>(d)))
                return false;
        return true;
    }

    // Gives false so that a step can record its message and fail in one return.
    bool problem(std::string what) {
        problem_ = std::move(what);
        return false;
    }

    bool fail(const std::string& what, std::string& error) const {
        error = "The list format \"" + std::string(text_) + "\" is malformed: ";
        // Still 0 when the format is empty, as no column was begun.
        if (column_number_ > 0)
            error += "column " + std::to_string(column_number_) + ": ";
        error += what + ".";
        return false;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int column_number_ = 0;
    bool colours_ = false, icon_ = false, level_ = false;
    std::string problem_;
};

}  // namespace

bool ListFormat::tree() const {
    for (const ListColumn& c : columns)
        if (c.level_field >= 0)
            return true;
    return false;
}

bool ListFormat::headings() const {
    for (const ListColumn& c : columns)
        if (!c.heading.empty())
            return true;
    return false;
}

bool parse_list_format(std::string_view text, ListFormat& format, std::string& error) {
    // The caller's format is replaced only on success; a failed parse leaves it as it was.
    ListFormat parsed;
    if (!FormatReader(text).read(parsed, error))
        return false;
    format = std::move(parsed);
    error.clear();
    return true;
}

}  // namespace rt::ui
