// The help window: the user guide compiled into the program (":/help/guide.md",
// Markdown) in a window of its own beside the window that asked for it.
//
// show_help_guide opens the window, or raises it when it is already open, so
// there is never more than one. The note, when not empty, stands above the
// guide and says why the guide is shown (for example that the named help file
// does not exist). The window is not modal: the program goes on while it is
// open, and it goes with its parent. Its object name is "rt_help_window".
// The guide is read-only text with a caret (the arrow keys move it line by
// line); the window fits the screen's free area, the guide scrolling inside.
// Internal to runtime/ui.
#pragma once

#include <QString>

class QWidget;

namespace rt::ui {

void show_help_guide(QWidget* parent, const QString& note);

}  // namespace rt::ui
