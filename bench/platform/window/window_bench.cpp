// Presenting a full main-window frame headless, and the worker-to-UI message round trip.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/display/headless_display.h"
#include "platform/display/sdl_display.h"
#include "platform/window/create.h"
#include "platform/window/window_system.h"

using namespace kestry::platform;

namespace {

struct Sink : IWindowHandler {
    explicit Sink(IWindowSystem& ws) : ws(ws) {}
    LResult OnMessage(Hwnd h, uint32_t m, WParam w, LParam l) override
    {
        if (m == WM_USER + 1) {
            received.store(static_cast<int64_t>(w), std::memory_order_release);
            return 0;
        }
        return ws.DefWindowProc(h, m, w, l);
    }
    IWindowSystem& ws;
    std::atomic<int64_t> received{-1};
};

// Goal: under 4 ms for a 1280 x 780 frame.
void BM_PresentFullFrame(benchmark::State& state)
{
    HeadlessSession s(SystemClock());
    Sink sink(*s.ws);
    WindowDesc d;
    d.style = WS_POPUP | WS_VISIBLE;
    d.rect = Rect::FromXywh(0, 0, 1280, 780);
    Hwnd h = s.ws->Create(d, &sink);
    Surface frame(1280, 780);
    frame.Clear(0xFF202020);
    for (auto _ : state) s.ws->Present(h, frame, Rect{0, 0, 1280, 780});
    s.ws->Destroy(h);
}
BENCHMARK(BM_PresentFullFrame)->Unit(benchmark::kMillisecond);

// The same on a real X server (run under xvfb-run); skipped without a display.
// Argument 1: a layered window with transparent corners (without a
// compositing manager: composited over its base colour and cut with a shape
// mask; with one: a 32-bit window with an input mask).
void BM_PresentFullFrameSdl(benchmark::State& state)
{
    std::unique_ptr<IDisplay> display = CreateSdlDisplay();
    if (!display) {
        state.SkipWithError("no X display");
        for (auto _ : state) {
        }
        return;
    }
    bool layered = state.range(0) != 0;
    std::unique_ptr<IWindowSystem> ws = CreateWindowSystem(*display, SystemClock());
    Sink sink(*ws);
    WindowDesc d;
    d.style = WS_POPUP | WS_VISIBLE;
    d.exStyle = layered ? WS_EX_LAYERED : 0;
    d.rect = Rect::FromXywh(0, 0, 1280, 780);
    Hwnd h = ws->Create(d, &sink);
    Msg m;
    while (ws->PeekMessage(m, true)) ws->Dispatch(m);
    Surface frame(1280, 780);
    frame.Clear(0xFF202020);
    if (layered) {
        for (int y = 0; y < 8; ++y) std::fill(frame.Row(y), frame.Row(y) + 8 - y, 0u);
        frame.MarkDirty();
    }
    for (auto _ : state) ws->Present(h, frame, Rect{0, 0, 1280, 780});
    ws->Destroy(h);
}
BENCHMARK(BM_PresentFullFrameSdl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Goal: median under 1 ms from PostMessage on a worker to dispatch on the UI thread.
void BM_PostRoundTrip(benchmark::State& state)
{
    HeadlessSession s(SystemClock());
    Sink sink(*s.ws);
    WindowDesc d;
    d.style = WS_POPUP;
    d.rect = Rect::FromXywh(0, 0, 10, 10);
    Hwnd h = s.ws->Create(d, &sink);
    std::vector<double> micros;
    std::atomic<bool> stop{false};
    // The UI thread is this one; the worker posts and waits for the dispatch.
    std::atomic<int64_t> sent{-1};
    std::thread worker([&] {
        int64_t i = 0;
        while (!stop.load()) {
            auto t0 = std::chrono::steady_clock::now();
            sent.store(i);
            s.ws->PostMessage(h, WM_USER + 1, static_cast<WParam>(i));
            while (sink.received.load(std::memory_order_acquire) != i && !stop.load()) std::this_thread::yield();
            if (stop.load()) break;
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            ++i;
            std::this_thread::sleep_for(std::chrono::microseconds(200));  // the loop goes back to waiting
        }
    });
    Msg m;
    for (auto _ : state) {
        if (s.ws->GetMessage(m)) s.ws->Dispatch(m);
    }
    stop.store(true);
    s.ws->PostMessage(h, WM_NULL);
    worker.join();
    if (!micros.empty()) {
        std::sort(micros.begin(), micros.end());
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    }
    s.ws->Destroy(h);
}
BENCHMARK(BM_PostRoundTrip)->Iterations(2000);

}  // namespace
