// The X11 clipboard owner: its own connection, an unmapped window, and a thread
// that answers other programs' requests for the clipboard and runs the jobs
// other threads hand it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "platform/core/trace.h"
#include "platform/input/clipboard.h"
#include "platform/input/x11_quiet_errors.h"

namespace kestry::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// A snapshot reads every form the owner offers within these bounds.
constexpr auto kSnapshotTime = std::chrono::milliseconds(1000);
// 8u << 20 is 8 MiB, the total a Snapshot keeps across all formats. Each Fetch gets only what is
// left, so a format that would overflow is dropped while later, smaller ones may still fit. The
// TARGETS list and the UTF8_STRING fallback each get the whole amount.
constexpr size_t kSnapshotBytes = 8u << 20;
// How long ServerTime waits for the PropertyNotify that carries the server's time before it falls
// back to CurrentTime.
constexpr auto kServerTimeWait = std::chrono::milliseconds(200);

// Targets that describe the selection rather than hold its content.
constexpr const char* kMetaTargets[] = {"TARGETS", "MULTIPLE",         "TIMESTAMP",      "SAVE_TARGETS",
                                        "DELETE",  "INSERT_SELECTION", "INSERT_PROPERTY"};

// Bytes per item in the data Xlib returns. 32-bit items come back as C longs, 16-bit items as
// shorts. For example, 3 items of format 32 take 3 * sizeof(long) bytes.
size_t ItemSize(int format)
{
    return format == 8 ? 1 : format == 16 ? sizeof(short) : sizeof(long);
}

// Jobs posted from other threads run on the service's own thread, with this object as their
// IClipboard. So Snapshot, Take and Holds, and the thread's state below, are used from that thread
// through Post.
class X11ClipboardService final : public IClipboardService, private IClipboard {
public:
    // Sets stopping_ under the mutex and wakes the thread so Run leaves its poll. Only after the
    // join does it tear down the window, the connection and both pipe ends, which the thread uses
    // until it returns.
    ~X11ClipboardService() override
    {
        {
            std::lock_guard lock(jobsMutex_);
            stopping_ = true;
        }
        Wake();
        if (thread_.joinable()) thread_.join();
        RemoveQuietDisplay(dpy_);
        XDestroyWindow(dpy_, window_);
        XCloseDisplay(dpy_);
        close(wake_[0]);
        close(wake_[1]);
    }

    // Opens the connection and builds the object, which makes the window and interns the atoms. It
    // then makes the wake pipe, and only then starts the thread. On failure it returns null, with
    // a reason in `error` when one is given.
    static std::unique_ptr<IClipboardService> Start(const std::string& displayName, std::string* error)
    {
        Display* dpy = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
        if (!dpy) {
            if (error) *error = "cannot open the X display " + displayName;
            return nullptr;
        }
        // Plain new: the constructor is private, so make_unique cannot reach it.
        auto service = std::unique_ptr<X11ClipboardService>(new X11ClipboardService(dpy));
        // O_NONBLOCK keeps Wake from blocking on a full pipe and lets Run drain the pipe until
        // read fails.
        if (pipe2(service->wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
            if (error) *error = "cannot make a wake-up pipe";
            return nullptr;
        }
        // The thread holds a raw pointer. The destructor joins it before the object goes away.
        service->thread_ = std::thread([s = service.get()] { s->Run(); });
        return service;
    }

    // Queues the job and wakes the thread, which runs jobs in posting order. Returns false,
    // dropping the job, once the service is stopping or the connection is lost.
    bool Post(std::function<void(IClipboard&)> job) override
    {
        {
            std::lock_guard lock(jobsMutex_);
            if (stopping_ || dead_) return false;
            jobs_.push_back(std::move(job));
        }
        Wake();
        return true;
    }

    uint64_t ServedRequests() const override { return served_.load(); }

private:
    // Makes the connection quiet before any request, then makes a 1x1 InputOnly window at -10,-10
    // that is never mapped. Its PropertyChange mask is what ServerTime and INCR transfers wait on.
    explicit X11ClipboardService(Display* dpy) : dpy_(dpy)
    {
        AddQuietDisplay(dpy_);
        XSetIOErrorExitHandler(dpy_, &X11ClipboardService::OnConnectionLost, this);
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        window_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                CopyFromParent, CWEventMask, &attributes);
        clipboard_ = XInternAtom(dpy_, "CLIPBOARD", False);
        targets_ = XInternAtom(dpy_, "TARGETS", False);
        timestamp_ = XInternAtom(dpy_, "TIMESTAMP", False);
        incr_ = XInternAtom(dpy_, "INCR", False);
        utf8_ = XInternAtom(dpy_, "UTF8_STRING", False);
        property_ = XInternAtom(dpy_, "KM_CLIPBOARD", False);
        timeProperty_ = XInternAtom(dpy_, "KM_CLIPBOARD_TIME", False);
        for (const char* name : kMetaTargets) metaTargets_.insert(XInternAtom(dpy_, name, False));
        const long extended = XExtendedMaxRequestSize(dpy_);
        // The largest property one ChangeProperty request can carry. The request limit is counted
        // in 4-byte units, less 1024 bytes of room for the request itself. For example, a limit of
        // 65535 units gives 262140 - 1024 = 261116 bytes. Serve refuses any format larger than
        // this.
        maxPropertyBytes_ = static_cast<size_t>(extended > 0 ? extended : XMaxRequestSize(dpy_)) * 4 - 1024;
        XFlush(dpy_);
    }

    // Runs on the thread whose Xlib call found the break. dead_ is atomic, so Run, WaitForEvent
    // and Post see the change.
    static void OnConnectionLost(Display*, void* self)
    {
        // Returning keeps the process alive; the thread ends at its next turn.
        static_cast<X11ClipboardService*>(self)->dead_ = true;
        Trace("km: clipboard: the X server connection was lost");
    }

    // One byte is enough to end the thread's poll. The write result is ignored, since a full pipe
    // already holds a pending wake-up.
    void Wake()
    {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = write(wake_[1], &byte, 1);
    }

    // ---- the thread ----

    void Run()
    {
        // Each turn answers the queued X events, then swaps out all posted jobs under the mutex
        // and runs them outside it. It sleeps in poll only when no job ran and nothing is pending
        // after a flush.
        const int xfd = ConnectionNumber(dpy_);
        while (!dead_) {
            while (!dead_ && XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
                Handle(e);
            }
            std::deque<std::function<void(IClipboard&)>> jobs;
            {
                std::lock_guard lock(jobsMutex_);
                // Checked before the jobs run, so jobs still queued at stop are dropped, never
                // run.
                if (stopping_) break;
                jobs.swap(jobs_);
            }
            for (auto& job : jobs) job(*this);
            // After jobs, loop at once: a job may have left events in Xlib's queue that must be
            // answered before sleeping.
            if (!jobs.empty() || dead_) continue;
            XFlush(dpy_);
            // Events Xlib has already read into its queue do not show on the socket, so poll would
            // sleep past them.
            if (XPending(dpy_)) continue;
            pollfd fds[2] = {{xfd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            // No timeout: only X traffic or a Wake ends the wait.
            poll(fds, 2, -1);
            if (fds[1].revents) {
                char buffer[64];
                // Drains every pending wake byte. The non-blocking read stops once the pipe is
                // empty.
                while (read(wake_[0], buffer, sizeof buffer) > 0) {
                }
            }
        }
    }

    // Waits for an event that `match` takes, answering the others meanwhile.
    template <typename Match>
    bool WaitForEvent(Match match, XEvent& out, SteadyClock::time_point deadline)
    {
        // Runs inside a job on the clipboard thread. While it waits, requests from other programs
        // are still served through Handle; events that do not match are handled, not kept. Returns
        // false on a lost connection or a passed deadline. Each poll waits at most the whole
        // milliseconds left.
        const int xfd = ConnectionNumber(dpy_);
        for (;;) {
            while (!dead_ && XPending(dpy_)) {
                XNextEvent(dpy_, &out);
                if (match(out)) return true;
                Handle(out);
            }
            if (dead_) return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
            // Less than one millisecond left rounds down to zero and ends the wait.
            if (left.count() <= 0) return false;
            pollfd fd{xfd, POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left.count()));
        }
    }

    void Handle(const XEvent& e)
    {
        if (e.type == SelectionRequest) {
            Serve(e.xselectionrequest);
        } else if (e.type == SelectionClear && e.xselectionclear.selection == clipboard_ &&
                   e.xselectionclear.window == window_) {
            // Another program copied something: ours is no longer the clipboard.
            owned_ = false;
            // Frees the content. Serve refuses while owned_ is false anyway.
            held_ = {};
        }
    }

    // Caches name-to-atom lookups so Serve does not make a server round trip per format on every
    // request.
    Atom Intern(const std::string& name)
    {
        auto it = atoms_.find(name);
        if (it != atoms_.end()) return it->second;
        Atom a = XInternAtom(dpy_, name.c_str(), False);
        atoms_.emplace(name, a);
        return a;
    }

    // Looks in the cache first by a linear scan, then makes one XGetAtomName round trip whose
    // answer is cached too. An unknown atom gives an empty name.
    std::string NameOf(Atom atom)
    {
        for (const auto& [name, a] : atoms_)
            if (a == atom) return name;
        char* text = XGetAtomName(dpy_, atom);
        if (!text) return {};
        std::string name = text;
        XFree(text);
        atoms_.emplace(name, atom);
        return name;
    }

    // TARGETS gets TARGETS, TIMESTAMP and each held format's target. TIMESTAMP gets the time
    // ownership was taken. Any other target gets the first held format with that target that fits
    // one property. A SelectionNotify always goes back; property None marks a refusal, so the
    // requestor does not wait in vain.
    void Serve(const XSelectionRequestEvent& r)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = dpy_;
        reply.requestor = r.requestor;
        reply.selection = r.selection;
        reply.target = r.target;
        reply.time = r.time;
        reply.property = None;
        // An old-style requestor passes property None and expects the reply in a property named
        // after the target.
        const Atom property = r.property == None ? r.target : r.property;
        // A request stamped before our claim is meant for an earlier owner, so it is refused.
        // CurrentTime passes as is.
        const bool ours = owned_ && r.selection == clipboard_ && r.owner == window_ &&
                          (r.time == CurrentTime || r.time >= ownedSince_);
        if (ours && r.target == targets_) {
            std::vector<Atom> list = {targets_, timestamp_};
            for (const auto& f : held_.formats) list.push_back(Intern(f.target));
            XChangeProperty(dpy_, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
            reply.property = property;
        } else if (ours && r.target == timestamp_) {
            // Copied into a long, because Xlib reads format-32 data as an array of C longs.
            long time = static_cast<long>(ownedSince_);
            XChangeProperty(dpy_, r.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&time), 1);
            reply.property = property;
        } else if (ours) {
            for (const auto& f : held_.formats) {
                // A format too big for one request is skipped. The request is then refused unless
                // a later format with the same target fits.
                if (Intern(f.target) != r.target || f.data.size() > maxPropertyBytes_) continue;
                XChangeProperty(dpy_, r.requestor, property, Intern(f.type), f.format, PropModeReplace, f.data.data(),
                                static_cast<int>(f.items));
                reply.property = property;
                // Counts only answers that delivered content, not TARGETS or TIMESTAMP.
                ++served_;
                break;
            }
        }
        // With an empty event mask, the event goes to the client that created the requestor
        // window.
        XSendEvent(dpy_, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(dpy_);
    }

    // A server timestamp, as the clipboard's owner must use (a zero-length append to our window).
    Time ServerTime()
    {
        XChangeProperty(dpy_, window_, timeProperty_, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XFlush(dpy_);
        XEvent e;
        const bool got = WaitForEvent(
            [&](const XEvent& ev) {
                return ev.type == PropertyNotify && ev.xproperty.window == window_ &&
                       ev.xproperty.atom == timeProperty_;
            },
            e, SteadyClock::now() + kServerTimeWait);
        // Returns CurrentTime when no PropertyNotify came in time. Take then claims with it, and
        // since ownedSince_ becomes 0, Serve accepts every request time.
        return got ? e.xproperty.time : CurrentTime;
    }

    // Reads and deletes our property. Type None when there is none.
    struct PropertyData {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        std::vector<unsigned char> data;
    };
    // Asks for the whole property at once (LONG_MAX / 4, in 4-byte units) and deletes it; in an
    // INCR transfer, deleting it asks for the next piece. A failed read gives type None. The kept
    // bytes are items times ItemSize, so 32-bit data keeps the long layout.
    PropertyData TakeProperty()
    {
        PropertyData p;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy_, window_, property_, 0, LONG_MAX / 4, True, AnyPropertyType, &p.type, &p.format,
                               &p.items, &after, &data) != Success) {
            p.type = None;
            return p;
        }
        if (data) {
            if (p.type != None) p.data.assign(data, data + p.items * ItemSize(p.format));
            XFree(data);
        }
        return p;
    }

    // The owner's data for one target, within the deadline and the size left.
    std::optional<ClipboardFormat> Fetch(Atom target, SteadyClock::time_point deadline, size_t room)
    {
        // Cleared first so a value left from an earlier transfer cannot pass for this answer.
        XDeleteProperty(dpy_, window_, property_);
        XConvertSelection(dpy_, clipboard_, target, property_, window_, CurrentTime);
        XFlush(dpy_);
        XEvent e;
        const bool answered = WaitForEvent(
            [&](const XEvent& ev) {
                return ev.type == SelectionNotify && ev.xselection.requestor == window_ &&
                       ev.xselection.selection == clipboard_ && ev.xselection.target == target;
            },
            e, deadline);
        // Property None means the owner refused or cannot convert this target.
        if (!answered || e.xselection.property == None) return std::nullopt;
        PropertyData p = TakeProperty();
        if (p.type == None) return std::nullopt;
        ClipboardFormat f;
        f.target = NameOf(target);
        // The first property only announces the transfer. Each piece arrives as a new value and is
        // taken, and a zero-length piece ends the transfer. The pieces share the caller's deadline
        // and room; running out of either drops the format.
        if (p.type == incr_) {
            // Large data comes in pieces, each announced by a new value of the property.
            for (;;) {
                XEvent piece;
                if (!WaitForEvent(
                        [&](const XEvent& ev) {
                            return ev.type == PropertyNotify && ev.xproperty.window == window_ &&
                                   ev.xproperty.atom == property_ && ev.xproperty.state == PropertyNewValue;
                        },
                        piece, deadline))
                    return std::nullopt;
                PropertyData part = TakeProperty();
                if (part.type == None) return std::nullopt;
                if (part.items == 0) break;
                if (f.data.size() + part.data.size() > room) return std::nullopt;
                // Type and format come from the pieces, not from the INCR announcement.
                f.type = NameOf(part.type);
                f.format = part.format;
                f.items += part.items;
                f.data.insert(f.data.end(), part.data.begin(), part.data.end());
            }
            return f;
        }
        if (p.data.size() > room) return std::nullopt;
        f.type = NameOf(p.type);
        f.format = p.format;
        f.items = p.items;
        f.data = std::move(p.data);
        return f;
    }

    // ---- IClipboard, on the thread ----

    ClipboardContent Snapshot() override
    {
        // No owner gives empty content. Our own window gives what we hold, without a request to
        // ourselves. Any other owner is read target by target.
        const Window owner = XGetSelectionOwner(dpy_, clipboard_);
        if (owner == None) return {};
        if (owner == window_) return owned_ ? held_ : ClipboardContent{};
        const auto deadline = SteadyClock::now() + kSnapshotTime;
        ClipboardContent content;
        const auto list = Fetch(targets_, deadline, kSnapshotBytes);
        // When TARGETS fails or is not a list of 32-bit atoms, only UTF8_STRING is tried.
        if (!list || list->format != 32) {
            if (auto text = Fetch(utf8_, deadline, kSnapshotBytes)) content.formats.push_back(std::move(*text));
            return content;
        }
        // Format-32 data is stored as C longs, the size of Atom, so the bytes read back as an Atom
        // array.
        const auto* atoms = reinterpret_cast<const Atom*>(list->data.data());
        std::set<Atom> seen;
        size_t used = 0;
        // Stops at the shared deadline. Each Fetch gets the same deadline, so one slow target uses
        // up the time of those after it.
        for (size_t i = 0; i < list->items && SteadyClock::now() < deadline; ++i) {
            const Atom target = atoms[i];
            // For example, the list TARGETS, UTF8_STRING, text/plain, UTF8_STRING fetches two
            // formats: the meta target and the repeat are skipped.
            if (target == None || metaTargets_.count(target) || !seen.insert(target).second) continue;
            if (auto f = Fetch(target, deadline, kSnapshotBytes - used)) {
                used += f->data.size();
                content.formats.push_back(std::move(*f));
            }
        }
        return content;
    }

    // Empty content gives up the clipboard. Otherwise our window becomes the owner and Serve
    // offers the content. Each success returns a new token for Holds; 0 means the server did not
    // make us the owner.
    uint64_t Take(const ClipboardContent& content) override
    {
        const Time time = ServerTime();
        if (content.Empty()) {
            XSetSelectionOwner(dpy_, clipboard_, None, time);
            XFlush(dpy_);
            owned_ = false;
            held_ = {};
            emptied_ = true;
            // The token also covers the emptied state: Holds then checks that nobody owns the
            // clipboard.
            return ++token_;
        }
        XSetSelectionOwner(dpy_, clipboard_, window_, time);
        // Reading the owner back is the only sign the claim worked, since XSetSelectionOwner
        // returns nothing.
        if (XGetSelectionOwner(dpy_, clipboard_) != window_) {
            Trace("km: clipboard: the X server did not make us the clipboard's owner");
            return 0;
        }
        owned_ = true;
        emptied_ = false;
        held_ = content;
        ownedSince_ = time;
        return ++token_;
    }

    bool Holds(uint64_t token) override
    {
        // Take the events that arrived meanwhile: a SelectionClear says someone else copied.
        while (!dead_ && XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
            Handle(e);
        }
        if (token != token_) return false;
        // The server's word: a SelectionClear may still be on its way.
        const Window owner = XGetSelectionOwner(dpy_, clipboard_);
        // After an emptying Take, this is true only while the server reports no owner. After a
        // Take with content, it is true only while owned_ stands and the server names our window.
        return emptied_ ? owner == None : owned_ && owner == window_;
    }

    uint64_t Served() const override { return served_.load(); }

    Display* dpy_;
    Window window_ = None;
    Atom clipboard_, targets_, timestamp_, incr_, utf8_, property_, timeProperty_;
    std::set<Atom> metaTargets_;
    std::map<std::string, Atom> atoms_;
    size_t maxPropertyBytes_ = 0;
    // The thread reads wake_[0]; Wake, from any thread, writes wake_[1].
    int wake_[2] = {-1, -1};
    std::thread thread_;

    // Guards jobs_ and stopping_. dead_ and served_ are atomics because other threads read them.
    std::mutex jobsMutex_;
    std::deque<std::function<void(IClipboard&)>> jobs_;
    bool stopping_ = false;
    // Set by OnConnectionLost. From then on Run ends and Post refuses.
    std::atomic<bool> dead_{false};
    std::atomic<uint64_t> served_{0};

    // The thread's state.
    ClipboardContent held_;
    bool owned_ = false;
    bool emptied_ = false;
    // Bumped by each successful Take, so no valid token is 0.
    uint64_t token_ = 0;
    // The time of the latest claim. Serve refuses requests stamped earlier.
    Time ownedSince_ = CurrentTime;
};

}  // namespace

std::unique_ptr<IClipboardService> StartX11ClipboardService(const std::string& displayName, std::string* error)
{
    return X11ClipboardService::Start(displayName, error);
}

}  // namespace kestry::platform
