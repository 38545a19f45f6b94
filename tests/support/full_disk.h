// A full disk for real, as far as the storage layer can tell.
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

}  // namespace testing_support
