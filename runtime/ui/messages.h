// The one path of every message box the runtime shows: through the test
// responder when one is set, else a real QMessageBox over the current window.
// Gives the button pressed (ui.h MessageButton), never 0. Internal to runtime/ui.
#pragma once

#include "runtime/ui/ui.h"

namespace rt::ui {

int show_message(const MessageRequest& request);

}  // namespace rt::ui
