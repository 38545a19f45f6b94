#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testing_support {

void TempDirTest::SetUp() {
    previous_ = std::filesystem::current_path();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "relation-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
}

void TempDirTest::TearDown() {
    std::filesystem::current_path(previous_);
    std::error_code ec;
    // A test may have made the folder read-only; give the permissions back first.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
}

}  // namespace testing_support
