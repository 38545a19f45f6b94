// User warnings: the one place that tells the user that work on a data file
// failed.
//
// WARNUSER describes the runtime's current error (so it must be called right
// after the failed operation, with no other file operation in between), shows
// one modal message box for the warning code and then either ends the
// application or returns the answer:
//   WARNING_INVALID_KEY           returns the Yes value (non-zero) when the user
//                                 agrees to the rebuild; No ends the application
//   WARNING_FILE_ACCESS_ERROR     returns the button pressed (OK, non-zero)
//   WARNING_RECORD_RETRIEVAL_ERROR returns; the result means nothing
//   the other four               end the application
// Ending the application is rt_halt with FATAL_EXIT_STATUS and a short reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum WarningCode : int32_t {
    WARNING_DISK_ERROR = 1,
    WARNING_INVALID_KEY = 2,
    WARNING_KEY_REBUILD_ERROR = 3,
    WARNING_FILE_CREATION_ERROR = 4,
    WARNING_CREATED_FILE_OPEN_ERROR = 5,
    WARNING_FILE_ACCESS_ERROR = 30,
    WARNING_RECORD_RETRIEVAL_ERROR = 35,
};

// Exit status of every fatal halt of the program; why it is not 0: the
// README's design notes.
inline constexpr int FATAL_EXIT_STATUS = 1;

// The description of the runtime's current error, as the messages show it:
// the driver's text and own code after a driver error, else the runtime's text
// and the code in plain decimal; "text (code)", cut at 150 characters.
std::string error_description();

int32_t WARNUSER(int32_t code, std::string_view name);
