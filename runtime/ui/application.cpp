// Start and end of the window runtime (the Qt application object it makes
// and releases), and the help file's name.
#include <QApplication>
#include <QMessageLogContext>
#include <QPrinter>
#include <QWidget>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/halt.h"
#include "runtime/core/program_folders.h"
#include "runtime/ui/runtime_state.h"

namespace {

// QApplication keeps references to these for its whole life.
int application_argc = 1;
char application_name[] = "relation-test";
char* application_argv[] = {application_name, nullptr};

const char* environment_value(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// A platform chosen by name, or a display named to connect to.
bool display_named() {
    return environment_value("QT_QPA_PLATFORM") != nullptr ||
           environment_value("DISPLAY") != nullptr ||
           environment_value("WAYLAND_DISPLAY") != nullptr;
}

constexpr std::string_view HOW_TO_GET_A_DISPLAY =
    "; start it from a desktop session, or on a virtual display: xvfb-run -a relation-test";

// The one line a start without a display writes to standard error.
std::string no_display_line() {
    std::string line = "relation-test: there is no display to show the program's windows on (";
    const char* display = environment_value("DISPLAY");
    if (!display_named())
        line += "DISPLAY and WAYLAND_DISPLAY are not set)";
    else if (display != nullptr)
        line += std::string("the window system could not start on the display ") + display + ')';
    else
        line += "the window system could not start)";
    line += HOW_TO_GET_A_DISPLAY;
    return line;
}

// While the application object is made, Qt's platform plugin connects to the
// display. When it cannot, the plugin writes warnings and Qt ends with a fatal
// message, which aborts. Meanwhile messages are held back: a fatal one ends
// the program with the no-display line and status 1 instead; the others go
// to the handler that was in place once the object is made.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
std::vector<HeldMessage> held_messages;

void hold_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg)
        rt_halt(1, no_display_line());
    held_messages.push_back({type, context.category != nullptr ? context.category : "", text});
}

void make_application() {
    const QtMessageHandler previous = qInstallMessageHandler(hold_message);
    rt::ui::state().application =
        std::make_unique<QApplication>(application_argc, application_argv);
    qInstallMessageHandler(previous);
    for (const HeldMessage& message : held_messages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        previous(message.type, context, message.text);
    }
    held_messages.clear();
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

// The start values are read by nothing: Qt's application takes no sizes.
int rt_runtime_init(int /*start_value_1*/, int /*start_value_2*/) {
    if (QApplication::instance() != nullptr)
        return 1;
    if (!display_named()) {
        std::fprintf(stderr, "%s\n", no_display_line().c_str());
        return 0;
    }
    make_application();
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

// The second text is read by nothing: the path alone names the help file.
void rt_set_help_file(std::string_view path, std::string_view /*second*/) {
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
