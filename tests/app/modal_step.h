#pragma once

#include <functional>

#include "tests/ui/ui_fixture.h"

namespace kestry::apptest {

// Runs a test's step inside the next modal loop: a small window whose posted
// message runs it, so that the step sees the dialog the code under test shows.
class ModalStep : public ui::testing::TestWindow {
public:
    static constexpr uint32_t kRun = platform::WM_USER + 1;

    // Queues `fn` to run once the next loop dispatches messages.
    void Next(std::function<void()> fn)
    {
        fn_ = std::move(fn);
        PostMessageW(kRun);
    }
    bool Ran() const { return ran_; }

    platform::LResult OnWindowMessage(uint32_t m, platform::WParam w, platform::LParam l) override
    {
        if (m == kRun && fn_) {
            auto fn = std::move(fn_);
            fn_ = nullptr;
            ran_ = true;
            fn();
        }
        return TestWindow::OnWindowMessage(m, w, l);
    }

private:
    std::function<void()> fn_;
    bool ran_ = false;
};

}  // namespace kestry::apptest
