/*
 * Tests for the single-instance object from MakeInstance(folder), with XDG_RUNTIME_DIR pointed at
 * a fresh temporary folder for each fixture test so that no two tests share a lock. Acquire takes
 * a lock file in that folder. Listen, allowed only after Acquire succeeds, starts a thread that
 * serves instance.sock and hands each command to a handler. Send, from any other object or
 * process, delivers one command to that listener. Probe runs the instance_probe program as a real
 * second process so that locks and sockets are checked across processes as well as within one.
 */
#include "platform/instance/instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/instance/private_folder.h"
#include "tests/platform/settings/scoped_env.h"

// Passed to posix_spawn so that the probe inherits XDG_RUNTIME_DIR as ScopedEnv set it, and so
// resolves the same folder as the test.
extern char** environ;

namespace kestry::platform {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
namespace fs = std::filesystem;

// The probe always gets this same name, so the test and the probe meet in the same folder.
constexpr char kFolder[] = "kestry-test";

// The instance probe as another process, its standard input and output on pipes.
class Probe {
public:
    // The child reads stdin from in[0] and writes stdout to out[1]. O_CLOEXEC keeps the original
    // pipe ends out of the child, and the copies made by dup2 onto 0 and 1 do not carry that flag.
    // The parent closes the child's ends, so closing in_ later gives the child end-of-file and the
    // child's exit gives ReadLine end-of-file.
    explicit Probe(std::vector<std::string> args)
    {
        // KM_INSTANCE_PROBE becomes argv[0] and is also the path that posix_spawn runs, since
        // posix_spawn does not search PATH.
        args.insert(args.begin(), {KM_INSTANCE_PROBE, kFolder});
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<char*> argv;
        // The argv pointers point into the strings of args, which stay alive until the spawn is
        // done.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // On failure pid_ stays -1, so the destructor kills nothing. ReadLine then sees
        // end-of-file at once and returns an empty line.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
    }
    ~Probe()
    {
        if (pid_ > 0) Kill();
        if (in_ >= 0) close(in_);
        if (out_ >= 0) close(out_);
    }

    // The next line the probe prints; empty when none comes within 5 s.
    std::string ReadLine()
    {
        std::string line;
        char c;
        while (true) {
            pollfd p{out_, POLLIN, 0};
            // Reads one byte at a time so that nothing after the newline is consumed. Each byte
            // may wait up to 5 s. A timeout, an error or end-of-file returns what was read so far,
            // which may be empty.
            if (poll(&p, 1, 5000) <= 0 || read(out_, &c, 1) != 1 || c == '\n') return line;
            line += c;
        }
    }
    // Exit status once it ends by itself (its input closed).
    int Wait()
    {
        // Closing stdin is what ends a "hold" probe's read loop; the "acquire" and "send" modes
        // exit by themselves. A death by signal returns -1.
        close(in_);
        in_ = -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Ends it the hard way: nothing of it gets to clean up.
    void Kill()
    {
        // SIGKILL lets no destructor run in the probe, so its lock file and socket file stay
        // behind. waitpid reaps the child, so the kernel has released its lock before this
        // returns.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
};

// For the one-shot modes: Wait closes stdin, which they never read, and returns their exit code.
int RunProbe(std::vector<std::string> args)
{
    return Probe(std::move(args)).Wait();
}

// Commands as the listener thread hands them over.
class Received {
public:
    // The handler runs on the listener thread. The mutex lets the test thread read the list while
    // that thread appends to it.
    std::function<void(InstanceCommand)> Handler()
    {
        return [this](InstanceCommand c) {
            std::lock_guard lock(mutex_);
            commands_.push_back(c);
        };
    }
    std::vector<InstanceCommand> Commands()
    {
        std::lock_guard lock(mutex_);
        return commands_;
    }

private:
    std::mutex mutex_;
    std::vector<InstanceCommand> commands_;
};

class InstanceTest : public ::testing::Test {
protected:
    // Must match where the instance puts its files; the tests check instance.lock and
    // instance.sock at these paths.
    std::string Dir() const { return runtime_.Path() + "/" + kFolder; }
    std::string SocketPath() const { return Dir() + "/instance.sock"; }

    // A socket file as a process that died while listening leaves it.
    void LeaveStaleSocket()
    {
        fs::create_directories(Dir());
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, SocketPath().c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(listen(fd, 1), 0);
        close(fd);
        ASSERT_TRUE(fs::is_socket(SocketPath()));
    }

    TempDir runtime_;
    // Declared after runtime_ because its initializer uses runtime_.Path(), and members are
    // initialized in declaration order.
    ScopedEnv env_{"XDG_RUNTIME_DIR", runtime_.Path()};
};

TEST_F(InstanceTest, SecondObjectIsRefusedUntilTheFirstIsGone)
{
    auto first = MakeInstance(kFolder);
    ASSERT_TRUE(first->Acquire());
    EXPECT_TRUE(first->Acquire());  // asking again changes nothing
    EXPECT_TRUE(fs::exists(Dir() + "/instance.lock"));
    // owner_all is mode 0700, so the folder is closed to other users.
    EXPECT_EQ(fs::status(Dir()).permissions(), fs::perms::owner_all);

    auto second = MakeInstance(kFolder);
    EXPECT_FALSE(second->Acquire());
    Received received;
    // Listen is refused to an object that does not hold the lock.
    EXPECT_FALSE(second->Listen(received.Handler()));

    // Destroying the holder releases the lock inside this same process, so a new object can take
    // it.
    first.reset();
    EXPECT_TRUE(MakeInstance(kFolder)->Acquire());
}

TEST_F(InstanceTest, EachCommandReachesTheListenerBeforeSendReturns)
{
    auto first = MakeInstance(kFolder);
    Received received;
    ASSERT_TRUE(first->Acquire());
    ASSERT_TRUE(first->Listen(received.Handler()));
    EXPECT_FALSE(first->Listen(received.Handler()));  // one listener

    auto later = MakeInstance(kFolder);
    for (InstanceCommand c : {InstanceCommand::Activate, InstanceCommand::ExitRequest, InstanceCommand::Activate}) {
        ASSERT_TRUE(later->Send(c));
    }
    // Checked right after the last Send with no waiting, so each command must already have been
    // handled when Send returned, and in the order sent.
    EXPECT_EQ(received.Commands(),
              (std::vector<InstanceCommand>{InstanceCommand::Activate, InstanceCommand::ExitRequest,
                                            InstanceCommand::Activate}));
}

// A process killed outright leaves its lock file and its socket file; the
// kernel drops the lock with the process, and the next first instance
// replaces the socket.
TEST_F(InstanceTest, AnotherProcessHoldsTheLockUntilItDies)
{
    Probe holder({"hold"});
    // The probe prints "ready" only after both Acquire and Listen have succeeded.
    ASSERT_EQ(holder.ReadLine(), "ready");

    auto local = MakeInstance(kFolder);
    EXPECT_FALSE(local->Acquire());
    ASSERT_TRUE(local->Send(InstanceCommand::Activate));
    EXPECT_EQ(holder.ReadLine(), "activate");
    ASSERT_TRUE(local->Send(InstanceCommand::ExitRequest));
    EXPECT_EQ(holder.ReadLine(), "exit");

    holder.Kill();
    ASSERT_TRUE(fs::is_socket(SocketPath()));
    // The socket file is still there, but nothing listens on it, so Send fails instead of hanging.
    EXPECT_FALSE(local->Send(InstanceCommand::Activate));

    auto next = MakeInstance(kFolder);
    Received received;
    ASSERT_TRUE(next->Acquire());
    ASSERT_TRUE(next->Listen(received.Handler()));
    EXPECT_EQ(RunProbe({"send", "activate"}), 0);
    EXPECT_EQ(received.Commands(), std::vector<InstanceCommand>{InstanceCommand::Activate});
}

TEST_F(InstanceTest, ThisProcessHoldingTheLockRefusesAnotherProcess)
{
    auto first = MakeInstance(kFolder);
    ASSERT_TRUE(first->Acquire());
    EXPECT_EQ(RunProbe({"acquire"}), 1);
    // The probe's "send" exits 1 because this process holds the lock but has not called Listen.
    EXPECT_EQ(RunProbe({"send", "activate"}), 1);  // held, but not listening yet
    first.reset();
    EXPECT_EQ(RunProbe({"acquire"}), 0);
}

TEST_F(InstanceTest, SendFailsWhenNothingListens)
{
    auto sender = MakeInstance(kFolder);
    EXPECT_FALSE(sender->Send(InstanceCommand::Activate)) << "nothing ever ran";

    {
        auto holder = MakeInstance(kFolder);
        ASSERT_TRUE(holder->Acquire());
        EXPECT_FALSE(sender->Send(InstanceCommand::Activate)) << "lock held, no main window yet";
    }

    LeaveStaleSocket();
    EXPECT_FALSE(sender->Send(InstanceCommand::Activate)) << "a socket file nobody listens on";
}

TEST_F(InstanceTest, StaleSocketDoesNotBlockANewFirstInstance)
{
    LeaveStaleSocket();
    auto first = MakeInstance(kFolder);
    Received received;
    ASSERT_TRUE(first->Acquire());
    ASSERT_TRUE(first->Listen(received.Handler()));
    // Send succeeding shows the new first instance replaced the stale socket file with a live one.
    EXPECT_TRUE(MakeInstance(kFolder)->Send(InstanceCommand::ExitRequest));
    EXPECT_EQ(received.Commands(), std::vector<InstanceCommand>{InstanceCommand::ExitRequest});
}

// Clients that send something else, too much, an unfinished line or nothing
// at all are dropped without a command; a proper one after them is served
// while the silent one still waits.
TEST_F(InstanceTest, OnlyWholeKnownLinesAreCommands)
{
    auto first = MakeInstance(kFolder);
    Received received;
    ASSERT_TRUE(first->Acquire());
    ASSERT_TRUE(first->Listen(received.Handler()));

    // Writes raw bytes on a fresh connection and returns it still open. The "silent" connection
    // sends nothing and stays open through the loop, so the listener must not block on it.
    auto connect = [&](const std::string& text) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, SocketPath().c_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
        return fd;
    };
    const int silent = connect("");
    for (const std::string& text :
         std::vector<std::string>{"bogus\n", "ACTIVATE\n", std::string(200, 'x') + "\nactivate\n", "activate"}) {
        const int fd = connect(text);
        // Shutting down the write side gives the server end-of-file. A read of 0 (closed) or -1
        // means no answer byte came back.
        shutdown(fd, SHUT_WR);
        char c;
        EXPECT_LE(read(fd, &c, 1), 0) << "no answer to: " << text.substr(0, 20);
        close(fd);
    }
    EXPECT_TRUE(MakeInstance(kFolder)->Send(InstanceCommand::Activate));
    EXPECT_EQ(received.Commands(), std::vector<InstanceCommand>{InstanceCommand::Activate});
    close(silent);
}

// Counts directory entries: in /proc/self/fd these are open descriptors, in /proc/self/task
// threads. The iterator's own descriptor is counted alike on every call, so the counts can be
// compared.
size_t CountEntries(const char* dir)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

TEST_F(InstanceTest, DestroyingEndsTheThreadAndClosesEverything)
{
    const size_t fds = CountEntries("/proc/self/fd");
    const size_t threads = CountEntries("/proc/self/task");
    {
        auto first = MakeInstance(kFolder);
        Received received;
        ASSERT_TRUE(first->Acquire());
        ASSERT_TRUE(first->Listen(received.Handler()));
        ASSERT_TRUE(MakeInstance(kFolder)->Send(InstanceCommand::Activate));
        // One thread more than before: the listener.
        EXPECT_EQ(CountEntries("/proc/self/task"), threads + 1);
    }
    EXPECT_EQ(CountEntries("/proc/self/fd"), fds);
    EXPECT_EQ(CountEntries("/proc/self/task"), threads);
    EXPECT_FALSE(fs::exists(SocketPath()));
    EXPECT_TRUE(fs::exists(Dir() + "/instance.lock"));  // kept: removing it would race a new holder
}

// Without a usable runtime folder the files go to a private folder in /tmp;
// a symlink or a file put in its place is never used.
TEST(PrivateRuntimeFolder, FallsBackToTmpAndRefusesWhatIsNotItsOwnFolder)
{
    // The pid keeps parallel runs apart. The fallback folder's name is /tmp/<name>-<euid>.
    const std::string name = "kestry-test-" + std::to_string(getpid());
    const std::string tmp = "/tmp/" + name + "-" + std::to_string(geteuid());
    TempDir runtime;
    struct Case {
        const char* label;
        std::string runtimeDir;
        std::function<void()> prepare;
        std::string expected;
    } cases[] = {
        {"runtime folder", runtime.Path(), [] {}, runtime.Path() + "/" + name},
        {"unset", "", [] {}, tmp},
        {"relative", "relative/run", [] {}, tmp},
        {"missing", runtime.Path() + "/gone", [] {}, tmp},
        {"own folder left open", "",
         [&] {
             fs::create_directory(tmp);
             chmod(tmp.c_str(), 0755);
         },
         tmp},
        {"symlink", "", [&] { fs::create_directory_symlink(runtime.Path(), tmp); }, ""},
        {"file", "", [&] { std::fclose(std::fopen(tmp.c_str(), "w")); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Cleared before each case so that nothing one case prepared leaks into the next.
        fs::remove_all(tmp);
        c.prepare();
        ScopedEnv env("XDG_RUNTIME_DIR", c.runtimeDir);
        EXPECT_EQ(PrivateRuntimeFolder(name), c.expected);
        // An empty expected value means the folder is refused. Otherwise it must be a real
        // directory (lstat does not follow a symlink) with mode 0700; the "left open" 0755 folder
        // is tightened to that.
        if (!c.expected.empty()) {
            struct stat st {};
            ASSERT_EQ(lstat(c.expected.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        }
    }
    fs::remove_all(tmp);
    // A name with ".." is refused even when a runtime folder is set.
    EXPECT_EQ(PrivateRuntimeFolder("../escape"), "");
}

// A lock that cannot be made counts as the first instance, but such an
// instance never binds a socket where it holds no lock.
TEST(UnixInstance, WithoutAFolderRunsAsFirstButDoesNotListen)
{
    const std::string name = "kestry-test-" + std::to_string(getpid());
    const std::string tmp = "/tmp/" + name + "-" + std::to_string(geteuid());
    TempDir elsewhere;
    fs::remove_all(tmp);
    // The fallback path is a symlink, which PrivateRuntimeFolder refuses, and with XDG_RUNTIME_DIR
    // empty there is no other folder to use.
    fs::create_directory_symlink(elsewhere.Path(), tmp);
    ScopedEnv env("XDG_RUNTIME_DIR", "");

    auto instance = MakeInstance(name);
    EXPECT_TRUE(instance->Acquire());
    Received received;
    EXPECT_FALSE(instance->Listen(received.Handler()));
    EXPECT_FALSE(instance->Send(InstanceCommand::Activate));
    // Nothing was written through the symlink into its target.
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
    // Removes only the symlink, not the folder it points to.
    fs::remove(tmp);
}

}  // namespace
}  // namespace kestry::platform
