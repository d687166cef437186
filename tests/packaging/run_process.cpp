/*
 * Runs external programs for the tests with posix_spawnp, with standard input from /dev/null and
 * standard output and error captured through two pipes that Drain empties together using poll.
 * RunProcess merges the given variables over this process's environment and spawns the program. It
 * then closes its own write ends so that the child's exit ends the reads, reaps the child, and
 * keeps the exit code only on a normal exit. TempDir makes a unique folder with mkdtemp and
 * removes it recursively when destroyed.
 */
#include "tests/packaging/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

extern char** environ;

namespace kestry::tests {
namespace {

// Reads both pipes until the child closes them, so neither can fill up and stall it.
void Drain(int outFd, int errFd, std::string& out, std::string& err)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    // open counts the pipes not yet at end of file. A finished pipe gets fd -1, which poll skips,
    // and the loop ends when both are done.
    int open = 2;
    char buf[4096];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            // Any poll error other than an interrupt stops draining and keeps what was read so
            // far.
            return;
        }
        for (int i = 0; i < 2; ++i) {
            // A pipe that reports only POLLHUP is still read, so the final read returns 0 and
            // marks it finished.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env)
{
    ProcessResult result;
    if (argv.empty()) return result;

    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        auto eq = entry.find('=');
        if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // The caller's variables replace inherited ones with the same name; building through a map
    // also sorts the final environment by name.
    for (const auto& [name, value] : env) merged[name] = value;
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : merged) envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);

    int outPipe[2], errPipe[2];
    // O_CLOEXEC keeps these ends out of the child, except for the two that dup2 makes its stdout
    // and stderr. Otherwise the child would hold stray write ends and Drain would never see end of
    // file.
    if (pipe2(outPipe, O_CLOEXEC) != 0) return result;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write ends before draining, or the pipes never reach end of file
    // and Drain blocks for ever.
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned == 0) Drain(outPipe[0], errPipe[0], result.out, result.err);
    close(outPipe[0]);
    close(errPipe[0]);
    // A failed spawn leaves exitCode at -1 and sets err to a message naming the program.
    if (spawned != 0) {
        result.err = "cannot start " + argv[0];
        return result;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal leaves exitCode at -1.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

TempDir::TempDir()
{
    // mkdtemp fills in the XXXXXX in place. If it fails, path_ stays empty and the destructor
    // removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "km-packaging-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace kestry::tests
