// Helpers for the list control tests: controls built from a format, the
// events they raise, and the view inside them.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/lists/list_control.h"
#include "runtime/ui/ui.h"
#include "tests/support/temp_dir.h"

namespace lists_test {

struct Event {
    int kind;
    int key;
    std::string keychar;
    bool operator==(const Event&) const = default;
};

inline void PrintTo(const Event& e, std::ostream* os) {
    *os << "{event " << e.kind << ", key " << e.key << ", '" << e.keychar << "'}";
}

class ListTest : public testing_support::TempDirTest {
  protected:
    // A shown control of the given format; its events go to events.
    std::unique_ptr<rt::ui::ListControl> make(const char* format_text, bool paged, int width,
                                              int height) {
        rt::ui::ListOptions options;
        std::string error;
        EXPECT_TRUE(rt::ui::parse_list_format(format_text, options.format, error)) << error;
        options.paged = paged;
        auto control = std::make_unique<rt::ui::ListControl>(options);
        control->set_event_sink([this](int kind, int key, const std::string& keychar) {
            events.push_back({kind, key, keychar});
        });
        control->resize(width, height);
        control->show();
        QApplication::processEvents();
        return control;
    }

    static QAbstractItemView* view_of(rt::ui::ListControl& control) {
        return control.findChild<QAbstractItemView*>();
    }
    // The paged list's own scroll bar (the view's bars are not its children).
    static QScrollBar* page_bar_of(rt::ui::ListControl& control) {
        return control.findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
    }

    std::vector<Event> events;
};

}  // namespace lists_test
