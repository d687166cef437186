#pragma once

#include <string>
#include <thread>

#include "sim/sim_bus.h"

namespace kestry::sim {

// What a person does to the simulated hardware, one command per line:
//   unplug N | replug N          pull device N out, or plug it back in
//   unplug N on HEX...           pull it out right after it receives a report starting with those bytes
//   link N up|down               switch the mouse behind receiver N on or off
//   press N KEYCODE              press mouse button KEYCODE (1-8) of the mouse behind device N
//   slow N MS                    device N answers MS milliseconds (0-1000) after each command
// False with a reason for a line that is none of them.
bool ApplySimCommand(SimBus& bus, const std::string& line, std::string* error);

// A named pipe that takes those commands while the program runs, so that
// end-to-end checks can pull cables and press buttons of the simulated mouse.
// Each command applied is traced ("km: sim: LINE"), as is each rejected one.
class SimControlChannel {
public:
    SimControlChannel() = default;
    ~SimControlChannel();
    SimControlChannel(const SimControlChannel&) = delete;
    SimControlChannel& operator=(const SimControlChannel&) = delete;

    // Creates the pipe at path (an existing pipe is reused) and starts reading it.
    bool Start(const std::string& path, SimBus& bus, std::string* error);
    void Stop();

private:
    void Run();

    SimBus* bus_ = nullptr;
    std::string path_;
    int fifo_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace kestry::sim
