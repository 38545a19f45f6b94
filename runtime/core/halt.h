// Ending the application.
//
// rt_halt runs every registered clean-up (the file driver registers one that
// closes every open data file), writes the reason to standard error and ends
// the process with the status given. It never returns.
#pragma once

#include <functional>
#include <string_view>

namespace rt {

// Registers a clean-up that rt_halt runs before the process ends, in the
// order registered. Clean-ups must not halt themselves.
void register_halt_cleanup(std::function<void()> cleanup);

}  // namespace rt

[[noreturn]] void rt_halt(int status, std::string_view reason);
