// The first running instance holds the lock; a later one runs unregistered.
#include "shell/instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "runtime/core/halt.h"
#include "tests/support/temp_dir.h"

namespace {

// Each test runs with XDG_RUNTIME_DIR pointing at its own temporary directory, so the lock it
// takes cannot meet one held by a running program. The tests then begin and end
// InstanceRegistration objects in a chosen order and compare what first() answers, and whether the
// lock file exists, after each step.
class InstanceTest : public testing_support::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // The value is copied because a later setenv may invalidate the string getenv returned. A
        // null pointer records that the variable was unset, so TearDown can tell that from an
        // empty value.
        saved_ = old != nullptr ? std::make_unique<std::string>(old) : nullptr;
        setenv("XDG_RUNTIME_DIR", dir().c_str(), 1);
    }
    void TearDown() override {
        if (saved_) {
            setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        TempDirTest::TearDown();
    }

  private:
    std::unique_ptr<std::string> saved_;
};

TEST_F(InstanceTest, LockFileIsInTheRuntimeDirectoryNamedWithTheUsersId) {
    EXPECT_EQ(InstanceRegistration::lock_path(),
              dir().string() + "/relation-test-" + std::to_string(getuid()) + ".lock");
    // TearDown puts the variable back from saved_, so the test may leave it unset.
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceRegistration::lock_path(),
              "/tmp/relation-test-" + std::to_string(getuid()) + ".lock");
}

TEST_F(InstanceTest, OnlyTheFirstInstanceIsRegisteredUntilItEnds) {
    auto first = std::make_unique<InstanceRegistration>();
    EXPECT_TRUE(first->first());
    {
        InstanceRegistration second;
        EXPECT_FALSE(second.first());
    }
    // The holder must end before the next object is constructed, or that one would be a second
    // instance too.
    first.reset();
    InstanceRegistration later;
    EXPECT_TRUE(later.first());
}

// The holder removes its lock file when it lets go, whether it ends by the
// registration's end or by a halt; a later instance's file is its own.
TEST_F(InstanceTest, LockFileGoesWithItsHolder) {
    const std::filesystem::path path = InstanceRegistration::lock_path();
    {
        InstanceRegistration first;
        ASSERT_TRUE(first.first());
        EXPECT_TRUE(std::filesystem::exists(path));
        InstanceRegistration second;
        EXPECT_FALSE(second.first());
    }
    EXPECT_FALSE(std::filesystem::exists(path));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceRegistration registration;
        // Status 2 tells a child that could not register from one that halted with 1. _exit skips
        // the exit handlers and buffers inherited from the parent.
        if (!registration.first())
            _exit(2);
        rt_halt(1, "the instance test's child halts");
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_FALSE(std::filesystem::exists(path));

    InstanceRegistration later;
    EXPECT_TRUE(later.first());
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(InstanceTest, LinkInPlaceOfTheLockFileIsNotFollowed) {
    std::filesystem::path target = dir() / "victim";
    // The target does not exist, so opening the link with creation allowed would make "victim".
    // Its absence afterwards shows that the link was not followed.
    std::filesystem::create_symlink(target, InstanceRegistration::lock_path());
    InstanceRegistration registration;
    EXPECT_FALSE(registration.first());
    EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
