#pragma once

// Peers of the text output's tests on a real X server, kept apart from the
// test sources because the X headers' macros clash with GoogleTest's.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestry::platform::testing {

// Waits for a condition, checking every 20 ms.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

// A private Xvfb; its display number comes back through -displayfd.
class XServer {
public:
    bool Start();
    ~XServer();
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A text field of another client: it takes the focus, and on Ctrl+V asks for
// the clipboard as UTF-8 and appends what it gets. It records the keys it sees.
class TextField {
public:
    explicit TextField(const std::string& display);
    ~TextField();

    bool WaitFocused();
    bool WaitText(const std::string& expected);
    std::string Text();
    // Key presses, as "Control_L" or "Ctrl+v".
    std::vector<std::string> Keys();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kestry::platform::testing
