// A child process that a test can kill at an exact point of its work.
//
// SteppedChild forks; the child runs its body and then ends with status 0.
// Inside the body, report(value) sends a value to the parent and waits until
// the parent lets it go on, so a kill that follows a report lands exactly
// there. A child whose parent is gone goes on without waiting.
//
// In the parent:
//   next(value)  waits for the child's next report; false once the child has
//                ended without another one.
//   resume()     lets the child go on from the report it waits at.
//   kill_now()   ends the child with SIGKILL and reaps it.
//   wait()       reaps the child: its exit status, or -1 after a signal.
// The destructor kills and reaps a child that is still running.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>

namespace testing_support {

// The child's end of the connection to the parent.
class Reporter {
  public:
    explicit Reporter(int fd) : fd_(fd) {}
    void report(int64_t value);

  private:
    int fd_;
};

class SteppedChild {
  public:
    explicit SteppedChild(const std::function<void(Reporter&)>& body);
    ~SteppedChild();
    SteppedChild(const SteppedChild&) = delete;
    SteppedChild& operator=(const SteppedChild&) = delete;

    bool started() const { return pid_ > 0; }
    bool next(int64_t& value);
    void resume();
    void kill_now();
    int wait();

  private:
    pid_t pid_ = -1;
    int fd_ = -1;  // the parent's end of the connection
};

}  // namespace testing_support
