// The first running instance holds the lock; a later one runs unregistered.
#include "shell/instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tests/support/temp_dir.h"

namespace {

class InstanceTest : public testing_support::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // A null pointer records that the variable was not set at all, which differs from set but
        // empty, so TearDown can bring back either state. The text is copied because the setenv
        // below may invalidate what getenv returned.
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
    // TearDown restores the saved value, so the test may leave the variable unset.
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceRegistration::lock_path(),
              "/tmp/relation-test-" + std::to_string(getuid()) + ".lock");
}

TEST_F(InstanceTest, OnlyTheFirstInstanceIsRegisteredUntilItEnds) {
    auto first = std::make_unique<InstanceRegistration>();
    EXPECT_TRUE(first->first());
    {
        // Both registrations live in this one process, so the lock has to conflict between two
        // objects and not just between two processes.
        InstanceRegistration second;
        EXPECT_FALSE(second.first());
    }
    // The holder must be gone before the next registration is built, because the outcome is
    // settled by then.
    first.reset();
    InstanceRegistration later;
    EXPECT_TRUE(later.first());
}

TEST_F(InstanceTest, LinkInPlaceOfTheLockFileIsNotFollowed) {
    std::filesystem::path target = dir() / "victim";
    // The link dangles, as its target is never created: a file found there afterwards would show
    // that the lock was opened through the link.
    std::filesystem::create_symlink(target, InstanceRegistration::lock_path());
    InstanceRegistration registration;
    EXPECT_FALSE(registration.first());
    EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
