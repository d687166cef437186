#include "platform/tray/glib_thread.h"

#include <glib.h>

#include <future>

namespace kestry::platform {

GlibThread::GlibThread() : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE))
{
    thread_ = std::thread([this] {
        g_main_context_push_thread_default(context_);
        g_main_loop_run(loop_);
        g_main_context_pop_thread_default(context_);
    });
}

GlibThread::~GlibThread()
{
    // Quitting from inside the loop: a quit sent before the loop starts
    // running would be lost and the join would wait for ever.
    Run([this] { g_main_loop_quit(loop_); });
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void GlibThread::Run(const std::function<void()>& work)
{
    if (OnThread()) {
        work();
        return;
    }
    struct Job {
        const std::function<void()>& work;
        std::promise<void> done;
    } job{work, {}};
    std::future<void> finished = job.done.get_future();
    // An idle source, never g_main_context_invoke: that runs the work on the
    // calling thread when the loop has not taken the context yet.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            Job* job = static_cast<Job*>(data);
            job->work();
            job->done.set_value();
            return G_SOURCE_REMOVE;
        },
        &job, nullptr);
    g_source_attach(source, context_);
    g_source_unref(source);
    finished.wait();
}

}  // namespace kestry::platform
