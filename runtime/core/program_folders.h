// The two folders where the program's own files other than its data lie:
//   installed_data_folder()  the read-only files installed with the program,
//                            share/relation-test under the install prefix:
//                            the tree icons (Video/) and the help file
//   user_program_folder()    the user's own folder of the program,
//                            ${XDG_DATA_HOME:-$HOME/.local/share}/relation-test,
//                            the parent of the data folder the launcher
//                            starts the program in; files put there are
//                            used in place of the installed ones
//
// The installed folder lies at a fixed path from the program's own file,
// which the build gives (RT_PROGRAM_DIR, libexec/relation-test, and
// RT_DATA_DIR, share/relation-test, both from the prefix), so an installed
// tree finds its files under any prefix and after it is moved.
#pragma once

#include <filesystem>

namespace rt {

// The installed folder of the running program (installed_data_folder_of its
// /proc/self/exe); empty when that path cannot be read (no /proc).
std::filesystem::path installed_data_folder();

// The installed folder of the program file `program`, absolute and without
// "." or ".." steps, whether or not it exists: the prefix is the program's
// folder less RT_PROGRAM_DIR. Empty when `program` is not absolute or its
// folder does not end in RT_PROGRAM_DIR (a program run from the build tree).
std::filesystem::path installed_data_folder_of(const std::filesystem::path& program);

// The user's folder, whether or not it exists: XDG_DATA_HOME when that is an
// absolute path, else HOME/.local/share, as the launcher chooses it. Empty
// when neither names an absolute folder.
std::filesystem::path user_program_folder();

}  // namespace rt
