// A fixture for tests that open windows and run their event loops: the idle
// hook and the message responder are removed and every window the test
// loaded is released after each test; run_loop runs a loop to its end.
#pragma once

#include <vector>

#include "runtime/ui/test_hooks.h"
#include "runtime/ui/ui.h"
#include "tests/support/temp_dir.h"

class WindowTest : public testing_support::TempDirTest {
  protected:
    void TearDown() override {
        rt::set_idle_hook({});
        rt::set_message_responder({});
        for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it) rt_window_release(*it);
        rt_set_keycode(0);
        testing_support::TempDirTest::TearDown();
    }
    rt::WindowHandle load(std::string_view label, std::vector<rt::Binding> bindings = {},
                          bool frame = false) {
        rt::WindowHandle handle = frame ? rt_frame_load(label, std::move(bindings))
                                        : rt_window_load(label, std::move(bindings));
        loaded_.push_back(handle);
        return handle;
    }

    // Runs the current window's event loop to its end; gives the kinds of
    // the events its passes handled.
    static std::vector<int> run_loop() {
        std::vector<int> events;
        rt_accept_start();
        do {
            events.push_back(rt_event());
        } while (rt_next_event() == 0);
        rt_accept_end();
        return events;
    }

  private:
    std::vector<rt::WindowHandle> loaded_;
};
