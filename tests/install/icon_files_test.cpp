// The icon files the build writes: each reads back, through the image reader
// the program uses, as exactly the picture it was made from, and writing the
// same pictures again gives the same bytes.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// Both names are bare. The test adds the folder and the extension, so "bomb" becomes bomb.xpm as
// the source and bomb.ico as the built file. The two columns are kept apart because their letter
// case can differ, as in oscar and Oscar.
struct IconCase {
    const char* picture;  // in resources/icons/
    const char* icon;     // in the build's Video/
};
const IconCase ICONS[] = {{"oscar", "Oscar"},
                          {"bomb", "bomb"},
                          {"bomb2", "bomb2"},
                          {"star1", "star1"},
                          {"star2", "star2"}};

// Reads in binary mode so that no line-end translation can hide a difference. A path that can't be
// opened gives an empty string instead of an error, so callers have to check for emptiness
// themselves.
std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class IconFilesTest : public testing_support::TempDirTest {};

TEST_F(IconFilesTest, ReadBackAsTheirPicturesAndAreTheSameEveryTime) {
    int argc = 1;
    char name[] = "icon_files_test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    QStringList arguments;
    for (const IconCase& c : ICONS) {
        const std::string picture = std::string(ICON_PICTURES) + "/" + c.picture + ".xpm";
        const std::string icon = std::string(ICON_FILES) + "/" + c.icon + ".ico";
        SCOPED_TRACE(icon);
        // QImage equality also depends on the pixel format, so both sides are brought to ARGB32
        // before they are compared.
        const QImage expected =
            QImage(QString::fromStdString(picture)).convertToFormat(QImage::Format_ARGB32);
        const QImage read = QImage(QString::fromStdString(icon), "ico");
        ASSERT_FALSE(expected.isNull());
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), expected);
        // The arguments go in pairs, picture first and output path second. One run of the program
        // then writes all the icons into the test's temporary folder.
        arguments << QString::fromStdString(picture)
                  << QString::fromStdString((dir() / c.icon).string() + ".ico");
    }
    ASSERT_EQ(QProcess::execute(QString::fromUtf8(WRITE_ICONS), arguments), 0);
    for (const IconCase& c : ICONS) {
        SCOPED_TRACE(c.icon);
        const std::string built = bytes_of(std::string(ICON_FILES) + "/" + c.icon + ".ico");
        // Without this check, two unreadable files would compare equal as two empty strings.
        EXPECT_FALSE(built.empty());
        EXPECT_EQ(bytes_of(dir() / (std::string(c.icon) + ".ico")), built);
    }
}

}  // namespace
