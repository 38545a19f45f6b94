// The program's folders: the installed one follows from the program's own
// place under any prefix, and the user's one follows the launcher's rule.
#include "runtime/core/program_folders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;

TEST(ProgramFoldersTest, InstalledFolderLiesAtTheLayoutsPathFromTheProgram) {
    // Both layout paths have to be relative: joining an absolute path with / discards the left
    // side, so the prefixes below would vanish and the "not absolute" case would become absolute.
    const fs::path program_dir(RT_PROGRAM_DIR);
    const fs::path data_dir(RT_DATA_DIR);
    struct Case {
        fs::path program;
        fs::path folder;  // empty: none
    };
    // Where a folder is expected, it is the program's path with the file name and program_dir
    // taken off the end and data_dir put on. The /opt/a/../b prefix must come out folded to
    // /opt/b, because path equality compares element by element and does not resolve "..".
    const Case cases[] = {
        {"/usr" / program_dir / "relation-test", "/usr" / data_dir},
        {"/home/u/.local" / program_dir / "relation-test", "/home/u/.local" / data_dir},
        {"/opt/a/../b" / program_dir / "relation-test", "/opt/b" / data_dir},
        {"/" / program_dir / "relation-test", "/" / data_dir},
        {"/work/build/relation-test", {}},  // run from the build tree
        {"/usr/bin/relation-test", {}},
        {program_dir / "relation-test", {}},  // not absolute
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.string());
        EXPECT_EQ(rt::installed_data_folder_of(c.program), c.folder);
    }
    EXPECT_TRUE(rt::installed_data_folder().empty()) << "a test program is not installed";
}

TEST(ProgramFoldersTest, UserFolderIsAnAbsoluteXdgDataHomeOrElseTheHomesShare) {
    struct Case {
        std::optional<std::string> xdg_data_home;
        std::optional<std::string> home;
        fs::path folder;  // empty: none
    };
    // An empty or relative XDG_DATA_HOME counts as unset and falls back to HOME; a relative HOME
    // gives no folder.
    const Case cases[] = {
        {"/data/home", "/home/u", "/data/home/relation-test"},
        {"relative/share", "/home/u", "/home/u/.local/share/relation-test"},
        {"", "/home/u", "/home/u/.local/share/relation-test"},
        {std::nullopt, "/home/u", "/home/u/.local/share/relation-test"},
        {std::nullopt, "relative", {}},
        {std::nullopt, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg_data_home.value_or("(unset)") + ", " + c.home.value_or("(unset)"));
        // Both variables are set in each round, so the caller's environment cannot decide a case.
        // The objects need names: an unnamed temporary would be destroyed before the check.
        const testing_support::ScopedEnv xdg("XDG_DATA_HOME", c.xdg_data_home);
        const testing_support::ScopedEnv home("HOME", c.home);
        EXPECT_EQ(rt::user_program_folder(), c.folder);
    }
}

}  // namespace
