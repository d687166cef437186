// FwFlash: the firmware flash tool the program starts beside itself, in a
// stand-in form. It accepts the program's command line, checks the image,
// and looks for the device in update mode. It never writes an image to
// real hardware: the device's update protocol is not known here, so with a
// device present it says so and ends with a failure. The maker's tool can
// be put in its place (FwFlash/FwFlash beside the program).
//
// With KM_FWFLASH_SIMULATE set (the program does this under --simulate) it
// burns into a simulated device instead:
//   ok            every step and the success lines
//   no-device     no device in update mode
//   fail-at:N     an error once N percent are written
//   crash-at:N    a crash (SIGSEGV) once N percent are written
// KM_FWFLASH_STEP_MS slows each step down; KM_FWFLASH_SIM_DEVICE names a file
// that receives the image the simulated device was given; KM_FWFLASH_SIM_FOLDER
// names the folder a simulated bus watches, where the image is left for the
// device of that vendor and product id, which then restarts with it.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/hid/hid.h"
#include "sim/flash_target.h"

namespace {

enum Exit : int {
    kExitOk = 0,
    kExitNoDevice = 1,
    kExitUsage = 2,
    kExitImage = 3,
    kExitNotWritten = 4,
    kExitWriteFailed = 5,
};

struct Options {
    bool dfu = false;
    long vid = -1, pid = -1, usagePage = -1, usage = -1;
    std::string image;
};

void Say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

bool ParseNumber(const std::string& text, long& value)
{
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 0);
    return errno == 0 && end && *end == '\0' && value >= 0 && value <= 0xFFFF;
}

bool Parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) { return a.substr(std::strlen(name)); };
        if (a == "-dfu") {
            o.dfu = true;
        } else if (a.rfind("-vid:", 0) == 0) {
            if (!ParseNumber(value("-vid:"), o.vid)) return false;
        } else if (a.rfind("-pid:", 0) == 0) {
            if (!ParseNumber(value("-pid:"), o.pid)) return false;
        } else if (a.rfind("-usagepage:", 0) == 0) {
            if (!ParseNumber(value("-usagepage:"), o.usagePage)) return false;
        } else if (a.rfind("-usage:", 0) == 0) {
            if (!ParseNumber(value("-usage:"), o.usage)) return false;
        } else if (a.rfind("-bin:", 0) == 0) {
            o.image = value("-bin:");
        } else {
            return false;
        }
    }
    return o.dfu && o.vid >= 0 && o.pid >= 0 && o.usagePage >= 0 && o.usage >= 0 && !o.image.empty();
}

// The image: an existing, readable, non-empty regular file.
bool ReadImage(const std::string& path, std::string& bytes)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        Say("Cannot open the image " + path + ": " + std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        Say("The image " + path + " is not a file");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Say("Cannot read the image " + path + ": " + std::strerror(errno));
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        Say("The image " + path + " is empty");
        return false;
    }
    return true;
}

void ProgressLine(int percent)
{
    char line[80];
    std::snprintf(line, sizeof line, "Download\t[=========================] %3d%%", percent);
    Say(line);
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

int Simulate(const std::string& mode, const Options& o, const std::string& image)
{
    if (mode == "no-device") {
        Say("No DFU capable USB device available");
        return kExitNoDevice;
    }
    int failAt = -1, crashAt = -1;
    if (mode.rfind("fail-at:", 0) == 0) failAt = std::atoi(mode.c_str() + 8);
    if (mode.rfind("crash-at:", 0) == 0) crashAt = std::atoi(mode.c_str() + 9);
    const char* step = std::getenv("KM_FWFLASH_STEP_MS");
    const int stepMs = step ? std::atoi(step) : 0;

    char id[64];
    std::snprintf(id, sizeof id, "Found DFU: [%04lx:%04lx] (simulated)", o.vid, o.pid);
    Say(id);
    Say("Downloading " + std::to_string(image.size()) + " bytes");
    for (int percent = 0; percent <= 100; percent += 10) {
        if (percent == crashAt) {
            signal(SIGSEGV, SIG_DFL);
            raise(SIGSEGV);
        }
        if (percent == failAt) {
            Say("Error during download: the device stopped answering at " + std::to_string(percent) + "%");
            return kExitWriteFailed;
        }
        ProgressLine(percent);
        if (stepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
    if (const char* device = std::getenv("KM_FWFLASH_SIM_DEVICE"); device && *device) {
        if (!WriteFile(device, image)) {
            Say(std::string("Error during download: cannot write ") + device);
            return kExitWriteFailed;
        }
    }
    if (const char* folder = std::getenv("KM_FWFLASH_SIM_FOLDER"); folder && *folder) {
        // Written aside and renamed, so the bus never takes half an image.
        std::string path = folder;
        if (path.back() != '/') path += '/';
        path += kestry::sim::FlashedImageName(static_cast<uint16_t>(o.vid), static_cast<uint16_t>(o.pid));
        if (!WriteFile(path + ".part", image) || std::rename((path + ".part").c_str(), path.c_str()) != 0) {
            Say("Error during download: cannot write " + path);
            return kExitWriteFailed;
        }
    }
    Say("Download done.");
    Say("All images written successfully");
    return kExitOk;
}

int LookForDevice(const Options& o)
{
    auto hid = kestry::platform::CreateHidrawBackend();
    if (!hid->Available()) Say("The HID library could not be loaded (" + hid->LoadError() + ")");
    std::string path;
    if (hid->Available())
        for (const auto& d : hid->Enumerate())
            if (d.vendorId == o.vid && d.productId == o.pid && d.usagePage == o.usagePage && d.usage == o.usage) {
                path = d.path;
                break;
            }
    if (path.empty()) {
        Say("No DFU capable USB device available");
        return kExitNoDevice;
    }
    Say("Found the device in update mode at " + path + ".");
    Say("This FwFlash is a stand-in that does not know the device's update protocol: nothing was written.");
    Say("Put the maker's flash tool at FwFlash/FwFlash beside the program to upgrade the firmware.");
    return kExitNotWritten;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!Parse(argc, argv, o)) {
        Say("usage: FwFlash -dfu -pid:0xPPPP -vid:0xVVVV -usagepage:0xUUUU -usage:0xUU -bin:IMAGE");
        return kExitUsage;
    }
    std::string image;
    if (!ReadImage(o.image, image)) return kExitImage;
    if (const char* mode = std::getenv("KM_FWFLASH_SIMULATE"); mode && *mode) return Simulate(mode, o, image);
    return LookForDevice(o);
}
