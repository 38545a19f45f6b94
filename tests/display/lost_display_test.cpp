// The display server ends under a running program (idle, browsing,
// generating): the program ends with status 1 and a line on standard error,
// through its own halt, which closes the data files (no batch is left as a
// journal beside its file), and is never ended by a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Reads one line from fd within the time; empty when none came.
std::string read_line(int fd, std::chrono::milliseconds within) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c = 0;
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line += c;
    }
    return {};
}

// Waits for the process within the time; its raw wait status, or -1 after
// the time (the process is then killed).
int wait_within(pid_t pid, std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(20ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// Starts a program with its standard input and output on pipes and its
// standard error in a file; in the child, setenv calls set its environment.
struct Child {
    pid_t pid = -1;
    int to = -1;    // its standard input
    int from = -1;  // its standard output
};

Child start(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& error_file) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return {};
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        const int err = open(error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, 2);
        for (int fd : {in[0], in[1], out[0], out[1], err}) close(fd);
        for (const std::string& setting : environment) putenv(strdup(setting.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    child.to = in[1];
    child.from = out[0];
    return child;
}

std::string contents(const std::string& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LostDisplayTest : public testing_support::TempDirTest {};

TEST_F(LostDisplayTest, EndsWithStatusOneAndFilesClosed) {
    const std::string xvfb = find_on_path("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed";
    for (const char* mode : {"idle", "browse", "generate"}) {
        SCOPED_TRACE(mode);
        // A private server: it picks a free display number and tells it
        // through its standard output.
        Child server =
            start({xvfb, "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, {},
                  "xvfb.log");
        ASSERT_GT(server.pid, 0);
        const std::string display = read_line(server.from, 30s);
        ASSERT_FALSE(display.empty()) << contents("xvfb.log");

        Child program = start({LOST_DISPLAY_CHILD, mode},
                              {"DISPLAY=:" + display, "QT_QPA_PLATFORM=xcb"}, "program.log");
        ASSERT_GT(program.pid, 0);
        const std::string ready = read_line(program.from, 120s);
        EXPECT_EQ(ready, "ready") << contents("program.log");

        kill(server.pid, SIGKILL);
        waitpid(server.pid, nullptr, 0);
        ASSERT_EQ(write(program.to, "go\n", 3), 3);
        const int status = wait_within(program.pid, 60s);
        for (int fd : {server.to, server.from, program.to, program.from}) close(fd);

        const std::string error = contents("program.log");
        ASSERT_NE(status, -1) << "the program did not end; standard error:\n" << error;
        EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status) << "\n"
                                          << error;
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << error;
        EXPECT_NE(error.find("the connection to the display was lost"), std::string::npos) << error;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            EXPECT_EQ(entry.path().string().find("-journal"), std::string::npos)
                << entry.path() << " was left: a batch was not rolled back";
        }
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            if (entry.path().extension() == ".db" ||
                entry.path().string().find(".db-") != std::string::npos)
                std::filesystem::remove(entry.path());
        }
    }
}

}  // namespace
