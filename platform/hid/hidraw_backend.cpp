#include "platform/hid/hid.h"

namespace kestry::platform {
namespace {

// Placeholder until the hidraw transport lands: reports itself unavailable.
class UnavailableBackend : public IHidBackend {
public:
    bool Available() const override { return false; }
    std::string LoadError() const override { return "the HID transport is not built in"; }
    std::vector<HidDeviceInfo> Enumerate() override { return {}; }
    std::unique_ptr<IHidDevice> Open(const std::string&, uint16_t, uint16_t, HidOpenError* error) override
    {
        if (error) *error = HidOpenError::Failed;
        return nullptr;
    }
};

}  // namespace

std::unique_ptr<IHidBackend> CreateHidrawBackend()
{
    return std::make_unique<UnavailableBackend>();
}

}  // namespace kestry::platform
