/*
 * Reads a hidraw node's report descriptor through the kernel's ioctls and maps errno values from
 * opening a node to HidOpenError; a small Fd owner closes the handle on every return path.
 */
#include "platform/hid/hidraw_node.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace kestry::platform {

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

bool ReadHidrawReportDescriptor(const std::string& path, std::vector<uint8_t>* descriptor, int* err)
{
    // Read-only and non-blocking: the ioctls need no write access, and the open does not wait.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        *err = errno;
        return false;
    }
    int size = 0;
    if (::ioctl(fd.get(), HIDIOCGRDESCSIZE, &size) < 0) {
        *err = errno;
        return false;
    }
    // rd.value holds at most HID_MAX_DESCRIPTOR_SIZE bytes, so a size outside 1 to that limit is
    // reported as EINVAL before the second ioctl.
    if (size <= 0 || size > HID_MAX_DESCRIPTOR_SIZE) {
        *err = EINVAL;
        return false;
    }
    hidraw_report_descriptor rd{};
    rd.size = static_cast<__u32>(size);
    if (::ioctl(fd.get(), HIDIOCGRDESC, &rd) < 0) {
        *err = errno;
        return false;
    }
    // Copies only the size bytes the first ioctl reported.
    descriptor->assign(rd.value, rd.value + size);
    return true;
}

HidOpenError OpenErrorFromErrno(int err)
{
    switch (err) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return HidOpenError::NotFound;
        case EACCES:
        case EPERM:
            return HidOpenError::PermissionDenied;
        default:
            return HidOpenError::Failed;
    }
}

}  // namespace kestry::platform
