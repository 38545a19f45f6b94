// Full disks: one as far as the storage layer can tell, and a small file
// system for real.
//
// While a FullDisk lives, no file of this process may grow beyond `room`
// bytes (0: not at all), and the signal that growth beyond would raise is
// ignored, so the write fails with an error instead. held() says whether the
// limit was set. The destructor restores the limit and the signal's handler
// that held before; in a child that ends inside its life, the limit holds to
// the end.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <string>

namespace testing_support {

class FullDisk {
  public:
    explicit FullDisk(rlim_t room = 0);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool held() const { return held_; }

  private:
    rlimit saved_{};
    sighandler_t saved_handler_ = SIG_DFL;
    bool held_ = false;
};

// While a SmallFileSystem lives, the working directory is a file system of its
// own of `size` bytes, empty at first (a tmpfs mounted over it, which hides
// what the folder held), so that writing fails as on a nearly full disk.
// held() says whether the mount was allowed (it needs the superuser). The
// destructor unmounts it, and the working directory is the folder beneath
// again, as it was.
class SmallFileSystem {
  public:
    explicit SmallFileSystem(std::size_t size);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool held() const { return held_; }

  private:
    std::string folder_;
    bool held_ = false;
};

}  // namespace testing_support
