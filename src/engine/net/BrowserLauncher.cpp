/*
 * Starts an external program for each accepted address and later reports how it ended. Open checks
 * the address, spawns the program without waiting and stores its process id in running_. Reap goes
 * through those ids without blocking, logs failures and forgets the processes that have ended. It
 * has to be called repeatedly, since one call collects only what has finished by then.
 */
#include "engine/net/BrowserLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/WebAddress.h"

extern char** environ;

namespace th {

namespace {

// xdg-open's exit statuses, as its manual gives them.
const char* XdgOpenStatusWords(int status) {
    switch (status) {
        case 1:
            return "error in command line syntax";
        case 2:
            return "the address was not found";
        case 3:
            return "a required tool could not be found (is a web browser installed?)";
        case 4:
            return "the action failed";
        default:
            return "it failed";
    }
}

}  // namespace

BrowserLauncher::BrowserLauncher(Log& log, std::string program) : log_(log), program_(std::move(program)) {}

bool BrowserLauncher::Open(const std::string& url) {
    if (std::string problem = WebAddressProblem(url); !problem.empty()) {
        log_.Error("browser: refused to open an address: " + problem);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output carries a scripted run's dumps: whatever the program prints goes to the log's stream.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    // The argument array needs writable char pointers, so both strings are copied into locals that
    // outlive the spawn call.
    std::string program = program_, address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so that value, not errno, goes to strerror.
    if (error != 0) {
        log_.Error("browser: cannot start " + program_ + " (" + std::strerror(error) +
                   "); addresses cannot be opened until it is installed (Debian: the xdg-utils package)");
        return false;
    }
    running_.push_back(pid);
    return true;
}

void BrowserLauncher::Reap() {
    for (size_t i = 0; i < running_.size();) {
        int status = 0;
        const pid_t done = waitpid(running_[i], &status, WNOHANG);
        // With WNOHANG, 0 means the process is still running. Only then does the index advance; an
        // id for which waitpid fails is dropped below without a log line.
        if (done == 0) {
            ++i;
            continue;
        }
        if (done == running_[i]) {
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
                log_.Error("browser: " + program_ + " could not open an address (exit " +
                           std::to_string(WEXITSTATUS(status)) + ": " +
                           XdgOpenStatusWords(WEXITSTATUS(status)) + ")");
            else if (WIFSIGNALED(status))
                log_.Error("browser: " + program_ + " ended by signal " + std::to_string(WTERMSIG(status)) +
                           " before opening an address");
        }
        // The last id fills the gap and i stays put, so the moved id is examined next: with 10,
        // 20, 30 and 10 ended, the list becomes 30, 20 and 30 is checked at index 0.
        running_[i] = running_.back();
        running_.pop_back();
    }
}

}  // namespace th
