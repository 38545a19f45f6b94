// Registration of the first running instance of the program for the user.
//
// The first instance holds an exclusive lock on a lock file in the user's
// runtime directory ($XDG_RUNTIME_DIR, else /tmp), named with the user's id:
// "relation-test-<uid>.lock". A later instance finds the lock taken and runs
// unregistered. The lock goes with the object (or the process).
#pragma once

#include <string>

class InstanceRegistration {
  public:
    // Tries to take the lock. After this call first() is true iff this object
    // holds it. A lock file that cannot be opened (an unwritable folder, a
    // symbolic link in its place) leaves the instance unregistered.
    InstanceRegistration();
    ~InstanceRegistration();
    InstanceRegistration(const InstanceRegistration&) = delete;
    InstanceRegistration& operator=(const InstanceRegistration&) = delete;

    bool first() const { return descriptor_ >= 0; }

    // The lock file's path for this user and environment.
    static std::string lock_path();

  private:
    int descriptor_ = -1;
};
