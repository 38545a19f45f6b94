// A per-user lock that tells the first running instance of a program from
// later ones.
//
// The lock is an exclusive advisory lock on "<name>-<uid>.lock" in the user's
// runtime directory ($XDG_RUNTIME_DIR when it is an absolute path, else /tmp).
// It is held for the object's life, or until the process ends. Its holder
// removes the file when it lets go, by the object's end or through rt_halt,
// so that no lock file of an ended program stays behind in a shared folder
// such as /tmp (one a killed program leaves is taken over by the next start).
#pragma once

#include <string>
#include <string_view>

namespace rt {

class InstanceLock {
  public:
    // Tries to take the lock. After this call held() is true iff this object
    // holds it. A lock file that cannot be opened (an unwritable folder, a
    // symbolic link in its place) leaves the lock not held.
    explicit InstanceLock(std::string_view name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool held() const { return descriptor_ >= 0; }

    // The lock file's path for the name, this user and environment.
    static std::string path_for(std::string_view name);

    // Removes the file of a held lock; the lock stays held until the object
    // ends. rt_halt calls this for every lock held.
    void remove_file() const;

  private:
    std::string path_;
    int descriptor_ = -1;
};

}  // namespace rt
