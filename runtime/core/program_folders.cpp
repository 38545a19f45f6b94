/*
 * Works out the installed data folder from the running executable's path and the user's folder
 * from the environment. Neither folder is created or checked for existence, and an empty path
 * means that none could be determined.
 */
#include "runtime/core/program_folders.h"

#include <cstdlib>
#include <system_error>

namespace rt {

std::filesystem::path installed_data_folder() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : installed_data_folder_of(program);
}

std::filesystem::path installed_data_folder_of(const std::filesystem::path& program) {
    if (!program.is_absolute())
        return {};
    std::filesystem::path prefix = program.lexically_normal().parent_path();
    const std::filesystem::path steps(RT_PROGRAM_DIR);
    // Matches from the last step backwards: were RT_PROGRAM_DIR "bin", /opt/app/bin/tool would
    // leave /opt/app.
    for (auto step = steps.end(); step != steps.begin();) {
        --step;
        // A trailing slash in RT_PROGRAM_DIR yields an empty last step.
        if (step->empty())
            continue;
        if (prefix.filename() != *step)
            return {};
        prefix = prefix.parent_path();
    }
    return (prefix / RT_DATA_DIR).lexically_normal();
}

std::filesystem::path user_program_folder() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // A relative value counts as unset, and HOME is tried next.
    if (data_home != nullptr && data_home[0] == '/')
        return std::filesystem::path(data_home) / "relation-test";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::filesystem::path(home) / ".local/share/relation-test";
    return {};
}

}  // namespace rt
