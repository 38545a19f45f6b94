// The icon list of a list control: numbered icons (from 1) that rows name by
// number.
//
// Paths arrive as the program writes them ("..\Video\Oscar.ico"): "\" and "/"
// both separate, a relative path is taken from the current working
// directory, and each folder and file name is matched without regard to case
// when no entry has exactly that name. A readable image file is shown. When
// the file is missing or unreadable, the installed copy of a relative path is
// shown: the same path, without its leading ".." steps, in the program's
// installed data folder ("..\Video\Oscar.ico" is share/relation-test/Video/Oscar.ico).
// Without that, the program's built-in icon of the same name
// (":/icons/<name>", compared without case and extension) is shown instead;
// without one the entry shows no icon. Nothing here fails loudly: a bad entry
// only means a row without its picture.
#pragma once

#include <QIcon>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace rt::ui {

// The existing file a program path names, matching names without regard to
// case where needed; empty when there is none.
std::filesystem::path find_program_file(std::string_view program_path);

// The file a relative program path names below `folder` once its leading "."
// and ".." steps are dropped, found as find_program_file finds it; empty for
// an absolute path, an empty folder or no such file.
std::filesystem::path find_installed_file(std::string_view program_path,
                                          const std::filesystem::path& folder);

// The built-in icon whose resource name matches the file name of the path
// (case and extension ignored); null when there is none.
QIcon builtin_icon(std::string_view program_path);

class IconList {
  public:
    // Sets entry n (n >= 1; other numbers are ignored) from a program path.
    // After the call icon(n) is the file's picture, the built-in fallback, or
    // null.
    void set(int n, std::string_view program_path);
    // Null for an entry never set, 0, or out of range.
    QIcon icon(int n) const;

  private:
    std::map<int, QIcon> icons_;
};

}  // namespace rt::ui
