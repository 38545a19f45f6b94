// Icon files of the trees that are missing or damaged: the browse window
// still opens and shows the program's built-in pictures.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QIcon>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "browse/big_browse.h"
#include "runtime/ui/lists/icon_list.h"
#include "runtime/ui/test_hooks.h"
#include "tests/support/browse_fixture.h"
#include "tests/support/stored_files.h"

namespace reliability {
namespace {

// The icons of tree 1's rows as shown, compared with the built-in pictures.
class Icons : public testing_support::BrowseTest {};

// Compares rendered 16 by 16 pixels, since QIcon has no equality operator. A null icon matches
// nothing, not even another null one, so a row without an icon cannot pass as a match.
bool same_picture(const QIcon& a, const QIcon& b) {
    return !a.isNull() && !b.isNull() && a.pixmap(16, 16).toImage() == b.pixmap(16, 16).toImage();
}

TEST_F(Icons, MissingOrDamagedIconFilesShowTheBuiltInIcons) {
    struct Case {
        const char* title;
        // Runs with root/work as the working directory, so "../Video" in a case means root/Video.
        std::function<void()> make;  // the icon folder beside the working directory
    };
    const std::vector<Case> cases = {
        {"no icon folder", [] {}},
        {"empty icon files",
         [] {
             std::filesystem::create_directory("../Video");
             // Each stream is a temporary that closes at once, leaving a file of zero bytes.
             for (const char* name :
                  {"Oscar.ico", "bomb.ico", "bomb2.ico", "star1.ico", "star2.ico"})
                 std::ofstream("../Video/" + std::string(name));
         }},
        {"icon files of random bytes and a folder in place of one",
         [] {
             std::filesystem::create_directory("../Video");
             // star1.ico is left out here because the folder made below takes that name.
             for (const char* name : {"Oscar.ico", "bomb.ico", "bomb2.ico", "star2.ico"})
                 std::ofstream("../Video/" + std::string(name)) << std::string(777, '\x5a');
             std::filesystem::create_directory("../Video/star1.ico");
         }},
    };
    const std::filesystem::path root = dir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The previous case left the process inside work, so step out before that folder is
        // deleted.
        std::filesystem::current_path(root);
        std::filesystem::remove_all(root / "Video");
        std::filesystem::remove_all(root / "work");
        std::filesystem::create_directory(root / "work");
        std::filesystem::current_path(root / "work");
        c.make();
        ASSERT_EQ(testing_support::write_family(), "");
        std::vector<QIcon> child_icons;
        std::string title;
        // Title and icons are copied out while the window is up, to be checked after the run has
        // ended.
        run({[&](BigBrowse&) {
            title =
                rt::ui::window_widget(rt::ui::current_window_handle())->windowTitle().toStdString();
            QAbstractItemModel* model = testing_support::list_view(TREE1_LIST)->model();
            // Row 0 is skipped, so the four icons expected below mean a list of five rows.
            for (int r = 1; r < model->rowCount(); ++r)
                child_icons.push_back(model->index(r, 0).data(Qt::DecorationRole).value<QIcon>());
        }});
        EXPECT_EQ(title, "Related File Browse Trees");
        // Stops the test on a wrong count: with no icons collected, the comparison loop would pass
        // without checking anything.
        ASSERT_EQ(child_icons.size(), 4u);
        // Children of parent 1 show icon 4, the star of "..\video\star1.ico".
        const QIcon star = rt::ui::builtin_icon("..\\video\\star1.ico");
        for (const QIcon& icon : child_icons) EXPECT_TRUE(same_picture(icon, star));
        EXPECT_TRUE(messages.empty());
        // Once the browse has ended, no counted file may still be in use or keep its state.
        for (const testing_support::CountedFile& f : testing_support::counted_files()) {
            EXPECT_EQ(*f.uses, 0);
            EXPECT_FALSE(f.file->state) << f.file->label;
        }
    }
    std::filesystem::current_path(root);
}

}  // namespace
}  // namespace reliability
