/*
 * Persists a simulated mouse's settings, button records and macro area as name=value text lines.
 * The kFields table drives both reading and writing of the single-number settings, so a field
 * added there is covered in both directions. LoadMouseMemory parses into a copy and commits only
 * when every line is valid. SaveMouseMemory writes a temporary file and renames it over the
 * target. KeepMouseMemory ties the two to the first bus device: it loads once, then installs a
 * memoryChanged callback that saves after every memory-changing command.
 */
#include "sim/mouse_memory.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "sim/sim_bus.h"

namespace kestry::sim {
namespace {

// Upper bound in bytes for a loaded macro_area, checked after hex decoding.
constexpr size_t kMaxMacroArea = 4224;

// The one-number fields, by name.
struct Field {
    const char* name;
    uint8_t MouseSettings::*byte;
    uint16_t MouseSettings::*word;
};
constexpr Field kFields[] = {
    {"dpi_count", &MouseSettings::dpiCount, nullptr},
    {"dpi_index", &MouseSettings::dpiIndex, nullptr},
    {"report_rate", &MouseSettings::reportRate, nullptr},
    {"report_flag", &MouseSettings::reportFlag, nullptr},
    {"scroll_flag", &MouseSettings::scrollFlag, nullptr},
    {"liftoff_height", &MouseSettings::liftoffHeight, nullptr},
    {"sensor_flag", &MouseSettings::sensorFlag, nullptr},
    {"highspeed_mode", &MouseSettings::highspeedMode, nullptr},
    {"button_respondtime", &MouseSettings::buttonRespondTime, nullptr},
    {"light_sleep", nullptr, &MouseSettings::lightSleep},
    {"deep_sleep", nullptr, &MouseSettings::deepSleep},
};

// Two lowercase digits per byte with no separator; {0x0A, 0xFF} gives "0aff". An empty input gives
// an empty string.
std::string Hex(const uint8_t* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return out;
}

// Accepts either letter case but rejects odd lengths and any non-hex character. On failure out may
// hold the bytes decoded so far. Empty text succeeds with an empty vector.
bool FromHex(const std::string& text, std::vector<uint8_t>& out)
{
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (text.size() % 2 != 0) return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = nibble(text[i]), low = nibble(text[i + 1]);
        if (high < 0 || low < 0) return false;
        out.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return true;
}

// A whole decimal number within 0..max.
bool Number(const std::string& text, unsigned max, unsigned& value)
{
    // Only plain digits are allowed, with no sign and no spaces. Capping the length at five keeps
    // stoul within range, so "99999" parses and is then refused by the max check.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = static_cast<unsigned>(std::stoul(text));
    return value <= max;
}

bool Fail(std::string* error, const std::string& why)
{
    if (error) *error = why;
    return false;
}

}  // namespace

bool LoadMouseMemory(const std::string& path, MouseFirmware& mouse, std::string* error)
{
    std::ifstream in(path);
    if (!in) return Fail(error, "cannot read " + path);
    // Every line is applied to this copy. A bad line returns before anything reaches mouse, which
    // keeps the all-or-nothing promise.
    MouseFirmware read = mouse;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Blank lines are skipped, but the counter has already advanced, so error messages still
        // carry the real line number.
        if (line.empty()) continue;
        const size_t eq = line.find('=');
        const std::string name = line.substr(0, eq);
        // A line without '=' becomes a name with an empty value. Number rejects that for a known
        // field, and any other name falls to the "unknown" error.
        const std::string value = eq == std::string::npos ? "" : line.substr(eq + 1);
        const std::string where = path + " line " + std::to_string(number);
        bool known = false;
        for (const Field& f : kFields) {
            if (name != f.name) continue;
            known = true;
            unsigned v = 0;
            if (!Number(value, f.byte ? 0xFF : 0xFFFF, v)) return Fail(error, where + ": bad " + name);
            // When a name appears twice, the later line overwrites the earlier value.
            if (f.byte)
                read.settings.*f.byte = static_cast<uint8_t>(v);
            else
                read.settings.*f.word = static_cast<uint16_t>(v);
        }
        if (known) continue;
        if (name == "dpi_levels") {
            std::istringstream words(value);
            std::string word;
            size_t i = 0;
            unsigned v = 0;
            while (words >> word) {
                if (i >= read.settings.dpiLevels.size() || !Number(word, 0xFFFF, v))
                    return Fail(error, where + ": bad dpi_levels");
                read.settings.dpiLevels[i++] = static_cast<uint16_t>(v);
            }
            // Fewer than six words fails here; more than six fails inside the loop.
            if (i != read.settings.dpiLevels.size()) return Fail(error, where + ": bad dpi_levels");
        } else if (name == "buttons") {
            std::vector<uint8_t> bytes;
            // Exactly 36 bytes are required, that is 72 hex digits.
            if (!FromHex(value, bytes) || bytes.size() != read.buttonRecords.size())
                return Fail(error, where + ": bad buttons");
            std::copy(bytes.begin(), bytes.end(), read.buttonRecords.begin());
        } else if (name == "macro_area") {
            std::vector<uint8_t> bytes;
            // An empty value is allowed and leaves the macro area empty.
            if (!FromHex(value, bytes) || bytes.size() > kMaxMacroArea) return Fail(error, where + ": bad macro_area");
            read.macroArea = std::move(bytes);
        } else {
            return Fail(error, where + ": unknown " + name);
        }
    }
    // Only the three persisted parts are copied back; version bytes, battery and the counters of
    // the live mouse stay as they were.
    mouse.settings = read.settings;
    mouse.buttonRecords = read.buttonRecords;
    mouse.macroArea = read.macroArea;
    return true;
}

bool SaveMouseMemory(const std::string& path, const MouseFirmware& mouse, std::string* error)
{
    std::ostringstream out;
    // The conditional yields an int, and the cast prints it as a decimal number. The order of
    // kFields sets the order of the lines.
    for (const Field& f : kFields)
        out << f.name << '=' << static_cast<unsigned>(f.byte ? mouse.settings.*f.byte : mouse.settings.*f.word) << '\n';
    out << "dpi_levels=";
    for (size_t i = 0; i < mouse.settings.dpiLevels.size(); ++i) out << (i ? " " : "") << mouse.settings.dpiLevels[i];
    out << "\nbuttons=" << Hex(mouse.buttonRecords.data(), mouse.buttonRecords.size()) << '\n';
    out << "macro_area=" << Hex(mouse.macroArea.data(), mouse.macroArea.size()) << '\n';

    // The temporary file sits next to the target, so the rename replaces the file in one step
    // within the same directory.
    const std::string temporary = path + ".new";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream file(temporary, std::ios::trunc);
        if (!(file << out.str()) || !file.flush()) return Fail(error, "cannot write " + temporary);
    }
    std::error_code failure;
    std::filesystem::rename(temporary, path, failure);
    if (failure) return Fail(error, "cannot replace " + path + ": " + failure.message());
    return true;
}

bool KeepMouseMemory(SimBus& bus, const std::string& path, std::string* error)
{
    if (bus.DeviceCount() == 0) return Fail(error, "no simulated device");
    bool ok = true;
    bus.WithDevice(0, [&](SimDevice& d) {
        std::error_code missing;
        // If the existence check itself fails, the file counts as absent. A load failure returns
        // before the saver is installed, so a damaged file is not overwritten.
        if (std::filesystem::exists(path, missing) && !LoadMouseMemory(path, *d.mouse, error)) {
            ok = false;
            return;
        }
        // Runs from MouseFirmware::Handle, which SimBus calls while holding its lock. Saving
        // therefore happens synchronously inside each command. A failed save is only reported on
        // stderr; the command is still answered.
        d.mouse->memoryChanged = [path](const MouseFirmware& mouse) {
            std::string why;
            if (!SaveMouseMemory(path, mouse, &why)) std::fprintf(stderr, "sim: %s\n", why.c_str());
        };
    });
    return ok;
}

}  // namespace kestry::sim
