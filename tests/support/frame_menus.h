// The frame's menu table as the program must show it, and a way to find an
// item of the running frame by its text.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <vector>

#include "runtime/ui/test_hooks.h"

struct MenuRow {
    const char* menu;  // the menu-bar entry the row is in; null for the bar itself
    const char* text;  // null for a separator
    int id;            // 0: none
    const char* tip;   // "" for none
};

inline const std::vector<MenuRow>& frame_menu_table() {
    static const std::vector<MenuRow> rows{
        {nullptr, "&File", -1, ""},
        {"&File", "Generate Data", -2, ""},
        {"&File", "Browse All", -3, ""},
        {"&File", nullptr, -4, ""},
        {"&File", "P&rint Setup...", -5, "Setup Printer"},
        {"&File", nullptr, 0, ""},
        {"&File", "E&xit", -6, "Exit this application"},
        {nullptr, "&Edit", -7, ""},
        {"&Edit", "Cu&t", -8, "Remove item to Windows Clipboard"},
        {"&Edit", "&Copy", -9, "Copy item to Windows Clipboard"},
        {"&Edit", "&Paste", -10, "Paste contents of Windows Clipboard"},
        {nullptr, "&Window", 0, "Create and Arrange windows"},
        {"&Window", "T&ile", -11, "Make all open windows visible"},
        {"&Window", "&Cascade", -12, "Stack all open windows"},
        {"&Window", "&Arrange Icons", -13, "Align all window icons"},
        {nullptr, "&Help", -14, ""},
    };
    return rows;
}

inline QMainWindow* main_window(rt::WindowHandle window) {
    return static_cast<QMainWindow*>(rt::ui::window_widget(window));
}

// The action of a menu-bar entry (menu null) or of an item of a menu.
inline QAction* menu_action(rt::WindowHandle window, const char* menu, const char* text) {
    for (QAction* top : main_window(window)->menuBar()->actions()) {
        if (menu == nullptr && top->text() == QLatin1String(text))
            return top;
        if (menu == nullptr || top->text() != QLatin1String(menu) || top->menu() == nullptr)
            continue;
        for (QAction* item : top->menu()->actions()) {
            if (item->text() == QLatin1String(text))
                return item;
        }
    }
    return nullptr;
}
