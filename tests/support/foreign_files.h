// Something else than a data file under a data file's name, as another
// program, a user or an attacker could leave it there.
//
// make_foreign(kind, path) makes one such thing at path, which must not exist
// yet; a failure fails the calling test. Tests keep a table of the kinds with
// what each must lead to, and name each case by foreign_title(kind).
#pragma once

#include <string>

namespace testing_support {

enum class Foreign {
    NAMED_PIPE,      // a reader opening it waits for a writer
    LINK_TO_DEVICE,  // a link to /dev/zero, which never ends
    DANGLING_LINK,   // a link to DANGLING_LINK_TARGET, beside it, which does not exist
    SELF_LINK,       // a link to itself
    FOLDER,
};

// The name a dangling link points to, relative to the link's own folder.
inline constexpr const char* DANGLING_LINK_TARGET = "nowhere.db";

void make_foreign(Foreign kind, const std::string& path);

// "a named pipe", "a link to an endless device", "a link to nothing",
// "a link to itself", "a folder".
const char* foreign_title(Foreign kind);

}  // namespace testing_support
