#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestry::platform {

// One form in which the clipboard offers its content (a target in X11 terms).
struct ClipboardFormat {
    std::string target;  // "UTF8_STRING", "text/html", "image/png", ...
    std::string type;    // the type of the data as the owner gave it
    int format = 8;      // bits per item: 8, 16 or 32
    size_t items = 0;
    // The items as the client library holds them (32-bit items as longs).
    std::vector<unsigned char> data;
};

// What the clipboard holds: every format its owner offered.
struct ClipboardContent {
    std::vector<ClipboardFormat> formats;

    bool Empty() const { return formats.empty(); }
    // The content as UTF-8 text: its UTF8_STRING form, else text/plain;charset=utf-8; empty when none.
    std::string Text() const;
    // A text in the forms text consumers ask for.
    static ClipboardContent FromText(const std::string& utf8);
};

// The clipboard, used on the thread that serves it (see IClipboardService).
class IClipboard {
public:
    virtual ~IClipboard() = default;
    // What the clipboard holds now (bounded in time and size); empty when nothing.
    virtual ClipboardContent Snapshot() = 0;
    // Makes the program the clipboard's owner with `content`; an empty content
    // leaves the clipboard empty. A token for Holds, or 0 when it failed.
    virtual uint64_t Take(const ClipboardContent& content) = 0;
    // True while the clipboard still holds what the Take that gave `token` put
    // there (nobody has copied anything since).
    virtual bool Holds(uint64_t token) = 0;
    // Requests for the clipboard's data served so far.
    virtual uint64_t Served() const = 0;
};

// The thread that owns the clipboard and serves other programs' requests for
// it (on X11 the owner must answer every paste from its event loop). Other
// threads hand it jobs and wait for them, bounded, themselves.
class IClipboardService {
public:
    virtual ~IClipboardService() = default;
    // Queues the job for the clipboard's thread and returns at once. False
    // when the service is not running (the job is dropped).
    virtual bool Post(std::function<void(IClipboard&)> job) = 0;
    // Requests for the clipboard's data served so far. Any thread.
    virtual uint64_t ServedRequests() const = 0;
};

// The clipboard of an X server (X11 or XWayland) over a connection and a
// thread of its own. `displayName` empty: $DISPLAY. Null, with the reason in
// `error`, when the server cannot be reached.
std::unique_ptr<IClipboardService> StartX11ClipboardService(const std::string& displayName, std::string* error);

}  // namespace kestry::platform
