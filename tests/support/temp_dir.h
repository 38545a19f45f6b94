// A test fixture whose every test runs in a fresh temporary working directory.
//
// SetUp creates a directory under the system's temporary folder and makes it
// the working directory; TearDown returns to the previous directory and
// removes the temporary one with everything in it. Data files live in the
// working directory, so no test touches another's files or the source tree.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

namespace testing_support {

class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

}  // namespace testing_support
