// The runtime's error state: one current error code for the whole program.
//
// Every file and queue operation sets the code before it returns: 0 on
// success, one of the codes below otherwise. Callers test it right after the
// operation (rt_error_code()); the next operation overwrites it. The message
// text (rt_error_text()) is the code's own, or the text that names the cause
// of this failure where the code has several (RT_ACCESS_DENIED: the file is
// in use, permission is refused, the file is not a regular file). After
// RT_DRIVER_ERROR the driver's own text and code say what the storage layer
// reported; after another code they say more where the driver knows more (a
// file made by a newer version of the program), and are empty otherwise.
//
// Nothing here throws. The state is process-wide and used from one thread.
#pragma once

#include <string>
#include <string_view>

namespace rt {

enum ErrorCode : int {
    RT_OK = 0,
    RT_FILE_NOT_FOUND = 2,     // the data file does not exist
    RT_ACCESS_DENIED = 5,      // another process holds the file, or access is refused
    RT_NO_RECORD = 33,         // a read went before the first or after the last record
    RT_RECORD_NOT_FOUND = 35,  // no record or queue entry at the position or key asked for
    RT_BAD_RECORD = 36,        // a stored value does not fit its field
    RT_NOT_OPEN = 37,          // the file or view is not open
    RT_BAD_REQUEST = 40,       // an argument the operation cannot act on
    RT_KEY_INVALID = 46,       // the file's key is missing or damaged and must be rebuilt
    RT_FILE_INVALID = 47,      // the file is not a data file of this layout
    RT_ALREADY_OPEN = 52,      // the file is already open in this process
    RT_DRIVER_ERROR = 90,      // the storage layer failed; see the driver text and code
};

// Sets the current code and clears the cause and the driver text and code.
void set_error(int code);
// Sets the current code with the message text that names its cause (empty:
// the code's own text) and, where the driver knows more, its text and code.
void set_error(int code, std::string_view cause, std::string_view driver_text = {},
               std::string_view driver_code = {});
// Sets RT_DRIVER_ERROR with the storage layer's message and its own code.
void set_driver_error(std::string_view text, std::string_view code);

// The runtime's message text for a code; a generic text for an unknown one.
std::string error_text(int code);

}  // namespace rt

// The code left by the last file or queue operation.
int rt_error_code();
// The runtime's message text for the current code, naming its cause where known.
std::string rt_error_text();
// After RT_DRIVER_ERROR: the driver's message and its own code as text; else empty.
std::string rt_driver_error_text();
std::string rt_driver_error_code();
