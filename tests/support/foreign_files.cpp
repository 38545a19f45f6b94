/*
 * Puts an object other than an ordinary file at a path, and names each kind for test titles. Both
 * functions switch over the same enum, so a new kind needs a case in each.
 */
#include "tests/support/foreign_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace testing_support {

void make_foreign(Foreign kind, const std::string& path) {
    switch (kind) {
        case Foreign::NAMED_PIPE:
            // ASSERT_EQ and FAIL return without a value, so this function must stay void.
            ASSERT_EQ(mkfifo(path.c_str(), 0666), 0) << path << ": " << std::strerror(errno);
            return;
        case Foreign::LINK_TO_DEVICE:
            // This form of the filesystem calls throws on failure, for instance when the path
            // exists, and the exception fails the test.
            std::filesystem::create_symlink("/dev/zero", path);
            return;
        case Foreign::DANGLING_LINK:
            std::filesystem::create_symlink(DANGLING_LINK_TARGET, path);
            return;
        case Foreign::SELF_LINK:
            // The target is the bare file name, which is resolved from the link's own folder:
            // "data/x.db" points to "x.db" beside it, which is itself.
            std::filesystem::create_symlink(std::filesystem::path(path).filename(), path);
            return;
        case Foreign::FOLDER:
            std::filesystem::create_directory(path);
            return;
    }
    FAIL() << "not a kind of foreign object";
}

const char* foreign_title(Foreign kind) {
    switch (kind) {
        case Foreign::NAMED_PIPE:
            return "a named pipe";
        case Foreign::LINK_TO_DEVICE:
            return "a link to an endless device";
        case Foreign::DANGLING_LINK:
            return "a link to nothing";
        case Foreign::SELF_LINK:
            return "a link to itself";
        case Foreign::FOLDER:
            return "a folder";
    }
    return "not a kind of foreign object";
}

}  // namespace testing_support
