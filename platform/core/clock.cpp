#include "platform/core/clock.h"

#include <chrono>
#include <thread>

namespace kestry::platform {
namespace {

class MonotonicClock : public IClock {
public:
    uint64_t NowMs() const override
    {
        using namespace std::chrono;
        return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace

IClock& SystemClock()
{
    static MonotonicClock clock;
    return clock;
}

}  // namespace kestry::platform
