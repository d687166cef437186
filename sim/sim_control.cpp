/*
 * Turns text commands into calls on a SimBus, and feeds them from a named pipe that a thread of
 * its own reads. ApplySimCommand reads the verb and the device index, then dispatches on the verb.
 * Start opens the pipe and a stop pipe; Run polls both and splits what it reads into lines; Stop
 * wakes Run, joins it and removes the pipe.
 */
#include "sim/sim_control.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/core/trace.h"

namespace kestry::sim {

namespace {

// Accepts only a whole decimal word below the device count: with two devices "1" passes, while "2"
// and "1x" fail. The empty check is needed because strtoul on "" stops at once with end on the
// terminator.
bool ParseIndex(SimBus& bus, const std::string& word, size_t* index)
{
    char* end = nullptr;
    unsigned long n = std::strtoul(word.c_str(), &end, 10);
    if (word.empty() || *end != 0 || n >= bus.DeviceCount()) return false;
    *index = n;
    return true;
}

bool ParseHex(std::istringstream& in, std::vector<uint8_t>* bytes)
{
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        unsigned long b = std::strtoul(word.c_str(), &end, 16);
        // Each remaining word is one byte of at most two hex digits, so "06 13" gives {0x06, 0x13}
        // and "613" fails; no bytes at all also fails.
        if (word.size() > 2 || *end != 0 || b > 0xFF) return false;
        bytes->push_back(static_cast<uint8_t>(b));
    }
    return !bytes->empty();
}

}  // namespace

bool ApplySimCommand(SimBus& bus, const std::string& line, std::string* error)
{
    std::istringstream in(line);
    std::string verb, device, arg;
    in >> verb >> device;
    size_t index = 0;
    // The device is checked before the verb, so a bad index is reported even for an unknown verb.
    if (!ParseIndex(bus, device, &index)) {
        *error = "no device \"" + device + "\"";
        return false;
    }
    if (verb == "unplug") {
        // Bare "unplug N" pulls the device out now; "on HEX..." only arms unplugOn for a later
        // report.
        if (!(in >> arg)) {
            bus.Unplug(index);
            return true;
        }
        std::vector<uint8_t> prefix;
        if (arg != "on" || !ParseHex(in, &prefix)) {
            *error = "unplug N on HEX...: the bytes are two-digit hex";
            return false;
        }
        bus.WithDevice(index, [&](SimDevice& d) { d.unplugOn = std::move(prefix); });
        return true;
    }
    // A replug or link with extra or wrong words falls through to "unknown command".
    if (verb == "replug" && !(in >> arg)) {
        bus.Replug(index);
        return true;
    }
    if (verb == "link" && in >> arg && (arg == "up" || arg == "down")) {
        bus.SetLink(index, arg == "up");
        return true;
    }
    // The stream is no longer good after skipping white space only when nothing follows the delay:
    // "slow 0 250" sets 250 ms on device 0, but "slow 0 250 x" is unknown.
    if (verb == "slow" && in >> arg && !(in >> std::ws).good()) {
        char* end = nullptr;
        const unsigned long ms = std::strtoul(arg.c_str(), &end, 10);
        if (arg.empty() || *end != 0 || ms > 1000) {
            *error = "slow N MS: the delay is 0 to 1000 ms";
            return false;
        }
        bus.WithDevice(index, [&](SimDevice& d) { d.faults.answerDelayMs = static_cast<uint32_t>(ms); });
        return true;
    }
    if (verb == "press" && in >> arg) {
        int key = std::atoi(arg.c_str());
        if (key < 1 || key > 8) {
            *error = "press N KEYCODE: the key code is 1 to 8";
            return false;
        }
        bus.PressButton(index, key);
        return true;
    }
    *error = "unknown command";
    return false;
}

SimControlChannel::~SimControlChannel()
{
    Stop();
}

bool SimControlChannel::Start(const std::string& path, SimBus& bus, std::string* error)
{
    if (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    // Opened for reading and writing, so the pipe never reports an end when a writer closes it.
    fifo_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // The stop pipe lets Stop wake the poll in Run.
    if (fifo_ < 0 || pipe2(stop_, O_CLOEXEC) != 0) {
        *error = path + ": " + std::strerror(errno);
        Stop();
        return false;
    }
    bus_ = &bus;
    path_ = path;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void SimControlChannel::Stop()
{
    if (thread_.joinable()) {
        // One byte on the stop pipe makes Run's poll return, so join can finish.
        const char stop = 0;
        (void)!write(stop_[1], &stop, 1);
        thread_.join();
    }
    for (int* fd : {&fifo_, &stop_[0], &stop_[1]}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    if (!path_.empty()) unlink(path_.c_str());
    path_.clear();
}

void SimControlChannel::Run()
{
    std::string pending;
    for (;;) {
        pollfd fds[2] = {{fifo_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        char buf[512];
        ssize_t n = read(fifo_, buf, sizeof buf);
        // The pipe is non-blocking, so a read with nothing to take returns at once and the loop
        // polls again.
        if (n <= 0) continue;
        pending.append(buf, static_cast<size_t>(n));
        // Only whole lines are applied: reading "link 0 up\nsl" applies the link command and keeps
        // "sl" for the next read.
        for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            if (line.empty()) continue;
            std::string error;
            if (ApplySimCommand(*bus_, line, &error))
                platform::TraceF("km: sim: %s", line.c_str());
            else
                platform::TraceF("km: sim: %s: %s", line.c_str(), error.c_str());
        }
        if (pending.size() > 4096) pending.clear();  // no line ends: drop it rather than grow
    }
}

}  // namespace kestry::sim
