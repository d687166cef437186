/*
 * Reads the current device's status answer through the manager and hands its values to the host.
 * GetMouseData retries the status request and stops at the first failure, with a reason in
 * failure_ and a connect-state call. On success it fills QueryState, sets the version labels and
 * stores the profile's settings from fixed answer offsets. It then queries the receiver and two
 * follow-up commands, and queues the firmware-check and macro-download tasks.
 */
#include "device/device_query.h"

#include <cstdio>

#include "device/abort_scope.h"
#include "device/commands.h"
#include "device/task_codes.h"
#include "platform/core/trace.h"

namespace kestry::device {
namespace {

constexpr int kStatusSends = 5;
constexpr int kStatusRetryPauseMs = 20;
constexpr int kTextMouseVersion = 551;
constexpr int kTextReceiverVersion = 552;

int Le16(const Report& r, size_t at)
{
    return r[at] | (r[at + 1] << 8);
}

// Answer bytes of the status request stored as settings of the current profile.
struct StoredByte {
    size_t offset;
    bool wide;  // 16-bit little-endian at offset, offset + 1
    const char* key;
};
constexpr StoredByte kStoredBytes[] = {
    {30, false, "report_rate"},        {31, false, "report_flag"}, {32, false, "scroll_flag"},
    {33, false, "liftoff_height"},     {34, false, "sensor_flag"}, {35, false, "highspeed_mode"},
    {36, false, "button_respondtime"}, {37, true, "light_sleep"},  {39, true, "deep_sleep"},
};

std::string Label(IDeviceQueryHost& host, int textId, const std::string& version)
{
    return host.LanguageText(textId) + ": " + version;
}

}  // namespace

std::string FormatVersion(uint8_t firstTwo, uint8_t last)
{
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", firstTwo);
    char text[16];
    // The two hex digits of the first byte become the first two parts: 0x12 and 7 give 1.2.7.
    std::snprintf(text, sizeof text, "%c.%c.%d", hex[0], hex[1], last);
    return text;
}

bool DeviceQuery::GetMouseData(IDeviceQueryHost& host)
{
    failure_ = QueryFailure::None;
    Report answer{};
    bool sent = false;
    // Up to five sends, 20 ms apart, stopping at the first answer whose version bytes are both
    // nonzero, or when the worker is stopping.
    for (int send = 0; send < kStatusSends && !AbortRequested(); ++send) {
        if (send > 0) manager_.Clock().Sleep(kStatusRetryPauseMs);
        answer = MakeCommand(Command::Status);
        sent = manager_.SendReport(answer, true);
        if (answer[9] != 0 && answer[10] != 0) break;
    }

    // If both version bytes are zero after every try, this counts as no answer when the last send
    // went through, and as a send failure otherwise.
    if (answer[9] == 0 && answer[10] == 0) {
        failure_ = sent ? QueryFailure::NoAnswer : QueryFailure::SendFailed;
        host.DeviceConnectState(state_.modeByte);
        platform::TraceF("km: GetMouseData 11 dev_type: %d", manager_.GetCurrentDeviceType());
        return false;
    }
    // A version from an exchange that reported failure still counts as a send failure.
    if (!sent) {
        failure_ = QueryFailure::SendFailed;
        host.DeviceConnectState(state_.modeByte);
        return false;
    }

    state_.modeByte = answer[11];
    state_.batteryLevel = answer[13];
    state_.chargeFlag = answer[14];
    // A zero byte 12 means the mouse is not reachable, although its mode, battery and charge bytes
    // are already kept.
    if (answer[12] == 0) {
        failure_ = QueryFailure::MouseNotReachable;
        host.DeviceConnectState(state_.modeByte);
        platform::TraceF("km: GetMouseData 22 dev_type: %d", manager_.GetCurrentDeviceType());
        return false;
    }

    host.ShowBattery(manager_.GetCurrentDeviceType(), state_.chargeFlag, state_.batteryLevel);

    state_.mouseVersion = FormatVersion(answer[10], answer[9]);
    platform::TraceF("km: GetMouseData version %s, battery %d", state_.mouseVersion.c_str(), state_.batteryLevel);
    host.SetMouseVersionLabel(Label(host, kTextMouseVersion, state_.mouseVersion));
    host.SetReceiverVersionLabel(host.LanguageText(kTextReceiverVersion));
    state_.receiverVersion.clear();

    state_.dpiIndex = answer[17];
    for (int i = 0; i < 6; ++i) {
        // Each level is a little-endian word plus one, times 50: bytes 0x0F 0x00 give (15 + 1) *
        // 50 = 800 DPI.
        state_.dpiLevels[i] = (Le16(answer, 18 + 2 * i) + 1) * 50;
        host.StoreSetting("dpi_group" + std::to_string(i) + "_value", state_.dpiLevels[i]);
    }
    for (const auto& b : kStoredBytes) host.StoreSetting(b.key, b.wide ? Le16(answer, b.offset) : answer[b.offset]);

    Report receiver = MakeCommand(Command::ReceiverQuery);
    // The receiver label keeps only its text unless the exchange succeeds and byte 5 of the answer
    // is 1.
    if (manager_.SendReport(receiver, true) && receiver[5] == 1) {
        state_.receiverVersion = FormatVersion(receiver[10], receiver[9]);
        host.SetReceiverVersionLabel(Label(host, kTextReceiverVersion, state_.receiverVersion));
    }

    Report q10 = MakeCommand(Command::Query10);
    manager_.SendReport(q10, true);
    Report q11 = MakeCommand(Command::Query11);
    manager_.SendReport(q11, true);

    // Mode byte 3 selects the mouse firmware check; any other mode selects the receiver's.
    host.QueueTask(state_.modeByte == 3 ? kTaskCheckMouseFirmwareAuto : kTaskCheckReceiverFirmwareAuto);
    host.QueueTask(kTaskMacroDownload);
    return true;
}

}  // namespace kestry::device
