// Registration of the first running instance of the program for the user:
// the runtime's instance lock named "relation-test" (runtime/core/instance_lock.h),
// whose file is "relation-test-<uid>.lock" in the user's runtime directory. A
// later instance finds the lock taken and runs unregistered. The lock goes
// with the object (or the process).
#pragma once

#include <string>

#include "runtime/core/instance_lock.h"

class InstanceRegistration {
  public:
    // Tries to take the lock. After this call first() is true iff this object
    // holds it; a lock file that cannot be opened leaves it unregistered.
    InstanceRegistration() : lock_(NAME) {}

    bool first() const { return lock_.held(); }

    // The lock file's path for this user and environment.
    static std::string lock_path() { return rt::InstanceLock::path_for(NAME); }

  private:
    static constexpr const char* NAME = "relation-test";
    rt::InstanceLock lock_;
};
