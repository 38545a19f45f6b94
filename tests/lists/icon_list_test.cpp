// Icon lists: program paths with "\" and any case find their files, or their
// installed copies; missing or unreadable files fall back to the built-in icons.
#include "runtime/ui/lists/icon_list.h"

#include <QImage>
#include <QImageWriter>
#include <QPixmap>
#include <filesystem>
#include <fstream>

#include "browse/browse_rows.h"
#include "runtime/core/queue.h"
#include "tests/lists/list_test_support.h"

namespace {

namespace fs = std::filesystem;

class IconListTest : public lists_test::ListTest {
  protected:
    // The program runs in data/, its icons are in ../Video/ as the build
    // lays them out.
    void SetUp() override {
        // The base comes first, the folders next and the change of directory last, since a folder
        // must exist before it can become the current one. Program paths beginning with ".." then
        // start from data/.
        ListTest::SetUp();
        fs::create_directories(dir() / "data");
        fs::create_directories(dir() / "Video");
        fs::current_path(dir() / "data");
    }

    // An ASSERT here ends this helper but not the test that called it, so after a failed write the
    // test goes on without the file.
    static void write_icon(const fs::path& file, QColor colour) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        QImageWriter writer(QString::fromStdString(file.string()), "ico");
        ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    }

    // Both sides of a comparison come in one format, because QImage's == calls images of different
    // formats unequal even when they look the same.
    static QImage image_of(const QIcon& icon) {
        return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_F(IconListTest, ProgramPathsFindFilesWithoutRegardToCase) {
    write_icon(dir() / "Video" / "Oscar.ico", Qt::red);
    write_icon(dir() / "Video" / "bomb2.ico", Qt::blue);
    fs::create_directories(dir() / "data" / "Sub");
    std::ofstream(dir() / "data" / "Sub" / "Plain.txt") << "x";
    // Canonical, because the temporary directory may itself be reached through a symbolic link;
    // the expected and found paths would then differ in spelling while naming one file.
    const fs::path video = fs::canonical(dir() / "Video");
    struct Case {
        const char* path;
        fs::path found;  // empty: none
    };
    const Case cases[] = {
        {"..\\Video\\Oscar.ico", video / "Oscar.ico"},
        {"..\\video\\oscar.ICO", video / "Oscar.ico"},
        {"..\\video\\bomb2.ico", video / "bomb2.ico"},
        {"../VIDEO/BOMB2.ICO", video / "bomb2.ico"},
        {"sub\\plain.txt", fs::canonical(dir() / "data" / "Sub") / "Plain.txt"},
        {"..\\video\\star1.ico", {}},
        {"..\\Audio\\Oscar.ico", {}},
        {"..\\Video", {}},  // a folder is not an icon file
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fs::path found = rt::ui::find_program_file(c.path);
        if (c.found.empty()) {
            EXPECT_TRUE(found.empty()) << found;
        } else {
            // Any ".." left in the found path is resolved before comparing. The expected side
            // carries the names as stored on disk, so "..\\video\\oscar.ICO" must come back as
            // Video/Oscar.ico.
            EXPECT_EQ(fs::weakly_canonical(found), c.found);
        }
    }
}

TEST_F(IconListTest, RelativeProgramPathsFindTheirInstalledCopies) {
    const fs::path installed = dir() / "share" / "relation-test";
    fs::create_directories(installed / "Video");
    write_icon(installed / "Video" / "Oscar.ico", Qt::red);
    const fs::path oscar = fs::canonical(installed / "Video") / "Oscar.ico";
    struct Case {
        const char* path;
        fs::path folder;
        fs::path found;  // empty: none
    };
    // Leading "." and ".." parts don't climb out of the installed folder: with one ".." or two,
    // the search still ends at Video/Oscar.ico inside it. A path made of nothing else, such as
    // "..\\..", finds nothing.
    const Case cases[] = {
        {"..\\Video\\Oscar.ico", installed, oscar},
        {"..\\..\\video\\OSCAR.ico", installed, oscar},
        {".\\Video\\Oscar.ico", installed, oscar},
        {"Video/Oscar.ico", installed, oscar},
        {"..\\Video\\star1.ico", installed, {}},
        {"\\Video\\Oscar.ico", installed, {}},  // absolute: only where it points
        {"..\\Video\\Oscar.ico", {}, {}},       // no installed folder
        {"..\\..", installed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fs::path found = rt::ui::find_installed_file(c.path, c.folder);
        if (c.found.empty()) {
            EXPECT_TRUE(found.empty()) << found;
        } else {
            EXPECT_EQ(fs::weakly_canonical(found), c.found);
        }
    }
}

TEST_F(IconListTest, RowsShowTheFileOrTheBuiltInIcon) {
    write_icon(dir() / "Video" / "Oscar.ico", Qt::red);
    std::ofstream(dir() / "Video" / "bomb.ico") << "not an icon";  // unreadable
    const QImage builtin_bomb = image_of(QIcon(QPixmap(":/icons/bomb.xpm")));
    const QImage builtin_bomb2 = image_of(QIcon(QPixmap(":/icons/bomb2.xpm")));
    // A null image stands for "no icon" in the table below, so a missing resource would otherwise
    // turn rows 2 and 3 into a different check.
    ASSERT_FALSE(builtin_bomb.isNull()) << "the built-in icons are compiled in";
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);

    rt::Queue<Tree1Row> q;
    auto control = make("800L*IT@s200@", false, 300, 200);
    control->bind(&q);
    control->set_icon(1, "..\\video\\OSCAR.ico");   // the file, found in other case
    control->set_icon(2, "..\\Video\\bomb.ico");    // unreadable: built in
    control->set_icon(3, "..\\video\\bomb2.ico");   // missing: built in
    control->set_icon(4, "..\\video\\nosuch.ico");  // missing, nothing built in: none
    // Each number goes to the row's ICON field and picks the icon set under it; 0 and 9 have none
    // set, so those rows must show none.
    for (int32_t icon : {1, 2, 3, 4, 0, 9}) {
        q.ICON = icon;
        q.LEVEL = 1;
        ASSERT_EQ(rt_queue_append(q), 0);
    }
    control->refresh();
    QAbstractItemModel* m = view_of(*control)->model();
    struct Case {
        int row;
        QImage image;  // null: no icon
    };
    const Case cases[] = {{0, red}, {1, builtin_bomb}, {2, builtin_bomb2},
                          {3, {}},  {4, {}},           {5, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row + 1));
        QVariant v = m->index(c.row, 0).data(Qt::DecorationRole);
        // Presence is checked first: a row without an icon must give an invalid value, not an
        // empty icon, which would count as valid.
        ASSERT_EQ(v.isValid(), !c.image.isNull());
        if (!c.image.isNull()) {
            EXPECT_EQ(image_of(v.value<QIcon>()), c.image);
        }
    }
}

}  // namespace
