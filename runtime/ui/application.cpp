// Start and end of the window runtime (the Qt application object it makes
// and releases), and the help file's name.
#include <QApplication>
#include <QPrinter>
#include <QWidget>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "runtime/core/halt.h"
#include "runtime/core/program_folders.h"
#include "runtime/ui/runtime_state.h"

namespace {

// QApplication keeps references to these for its whole life.
int application_argc = 1;
char application_name[] = "relation-test";
char* application_argv[] = {application_name, nullptr};

// Qt ends the process when it cannot reach a display, so that case is
// answered here: a platform chosen by name, or a display to connect to.
bool display_available() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// The window system ends the process with exit() when it loses its display
// (the server died or the connection broke). An exit() while the runtime's
// own application object lives comes from nowhere else: the program's own
// ends go through rt_runtime_shutdown or rt_halt. It then ends as rt_halt
// does, with its files closed, a line on standard error and status 1, before
// anything tears down windows whose display is gone.
void end_after_lost_display() {
    if (rt::ui::state().application != nullptr)
        rt_halt(1, "relation-test: the connection to the display was lost; the program ends");
}

}  // namespace

int rt_runtime_init(int, int) {
    if (QApplication::instance() != nullptr)
        return 1;
    if (!display_available())
        return 0;
    rt::ui::state().application =
        std::make_unique<QApplication>(application_argc, application_argv);
    static const bool registered = std::atexit(end_after_lost_display) == 0;
    (void)registered;
    QApplication::setApplicationName(QStringLiteral("relation-test"));
    // The procedures decide when the program ends, not the last window's close.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        for (auto& [handle, window] : rt::ui::state().windows) window->focus_changed(now);
    });
    return 1;
}

void rt_runtime_shutdown() {
    rt::ui::RuntimeState& s = rt::ui::state();
    if (s.wait_cursor)
        QApplication::restoreOverrideCursor();
    s.wait_cursor = false;
    s.opened.clear();
    s.loops.clear();
    s.frame = 0;
    // Newest first: a frame goes after the document windows opened in it.
    while (!s.windows.empty()) s.windows.erase(std::prev(s.windows.end()));
    s.printer.reset();
    s.application.reset();
}

void rt_set_help_file(std::string_view path, std::string_view) {
    std::vector<std::string>& places = rt::ui::state().help_files;
    places.clear();
    std::string local(path);
    for (char& c : local) {
        if (c == '\\')
            c = '/';
    }
    const bool drive = local.size() >= 2 && local[1] == ':' &&
                       std::isalpha(static_cast<unsigned char>(local[0])) != 0;
    if (!drive) {
        if (!local.empty())
            places.push_back(local);
        return;
    }
    const std::string name = std::filesystem::path(local).filename().string();
    if (name.empty())
        return;
    for (const std::filesystem::path& folder :
         {rt::user_program_folder(), rt::installed_data_folder()}) {
        if (!folder.empty())
            places.push_back((folder / name).string());
    }
}
