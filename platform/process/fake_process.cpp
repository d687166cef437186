/*
 * Scripted child processes for tests. FakeLauncher::Start logs each start and copies the program's
 * script under the mutex into a FakeChild. The FakeChild replays the script's chunks as output,
 * ends or hangs as scripted, and reports kills back to its launcher. A child can also block at the
 * end of its output until Release(). FakeChild keeps a reference to its launcher, which must
 * outlive it.
 */
#include "platform/process/fake_process.h"

#include <cerrno>
#include <cstring>

namespace kestry::platform {

class FakeChild : public IChildProcess {
public:
    FakeChild(FakeLauncher& owner, std::string program, FakeLauncher::Script script)
        : owner_(owner), program_(std::move(program)), script_(std::move(script))
    {
    }

    long Read(char* buf, size_t size, int) override
    {
        // After CloseOutput every read is a read error.
        if (closed_) return -1;
        if (next_ == script_.chunks.size()) {
            if (script_.holdAtEnd) owner_.WaitForRelease();
            // The time-out is ignored: a child that never ends answers -2 at once.
            return script_.endsOnItsOwn ? 0 : -2;
        }
        std::string& chunk = script_.chunks[next_];
        size_t n = std::min(size, chunk.size());
        std::memcpy(buf, chunk.data(), n);
        // A chunk longer than size is handed over in parts: "hello" read 2 bytes at a time gives
        // "he", "ll", "o".
        chunk.erase(0, n);
        if (chunk.empty()) ++next_;
        return static_cast<long>(n);
    }
    void CloseOutput() override { closed_ = true; }
    bool Wait(int) override
    {
        // Only a self-ending script or an earlier Kill counts as ended.
        if (script_.endsOnItsOwn) ended_ = true;
        return ended_;
    }
    ProcessExit Exit() const override { return ended_ ? exit_() : ProcessExit{}; }
    void Kill() override
    {
        // A child is listed in Killed() at most once, and never after Wait has seen it end by
        // itself.
        if (ended_) return;
        ended_ = true;
        killed_ = true;
        owner_.RecordKill(program_);
    }

private:
    // A kill looks like death by signal 9, with no exit code.
    ProcessExit exit_() const { return killed_ ? ProcessExit{true, false, -1, 9} : script_.exit; }

    FakeLauncher& owner_;
    std::string program_;
    FakeLauncher::Script script_;
    size_t next_ = 0;
    bool closed_ = false;
    bool ended_ = false;
    bool killed_ = false;
};

void FakeLauncher::SetScript(const std::string& program, Script script)
{
    std::lock_guard lock(mutex_);
    scripts_[program] = std::move(script);
}

std::vector<FakeLauncher::Started> FakeLauncher::Starts() const
{
    std::lock_guard lock(mutex_);
    return starts_;
}

std::vector<std::string> FakeLauncher::Killed() const
{
    std::lock_guard lock(mutex_);
    return killed_;
}

void FakeLauncher::Release()
{
    std::lock_guard lock(mutex_);
    released_ = true;
    releasedCv_.notify_all();
}

void FakeLauncher::WaitForRelease()
{
    std::unique_lock lock(mutex_);
    releasedCv_.wait(lock, [this] { return released_; });
}

void FakeLauncher::RecordKill(const std::string& program)
{
    std::lock_guard lock(mutex_);
    killed_.push_back(program);
}

std::unique_ptr<IChildProcess> FakeLauncher::Start(const std::vector<std::string>& argv, const ProcessOptions& options,
                                                   int* error)
{
    Script script;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the lookup, so failed starts are listed too.
        starts_.push_back({argv, options});
        auto it = argv.empty() ? scripts_.end() : scripts_.find(argv[0]);
        if (it == scripts_.end()) {
            if (error) *error = ENOENT;
            return nullptr;
        }
        script = it->second;
    }
    if (script.startError != 0) {
        if (error) *error = script.startError;
        return nullptr;
    }
    return std::make_unique<FakeChild>(*this, argv[0], std::move(script));
}

}  // namespace kestry::platform
