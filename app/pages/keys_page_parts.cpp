/*
 * Text and control helpers shared by the keys page. None of them keep state. The two elision
 * functions re-measure with TextRenderer after every cut, so their cost grows with the amount of
 * text removed.
 */
#include "app/pages/keys_page_parts.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ui/controls/mcontrol.h"

namespace kestry::app::keys {

using namespace platform;

void Place(ui::MControl* c, const Rect& r)
{
    // A null control is skipped, here and in Show.
    if (c) c->SetRect(r);
}

void Show(ui::MControl* c, bool visible)
{
    if (c) c->SetVisible(visible);
}

std::string Trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    // Empty or all-whitespace input gives an empty string.
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// "%s" of a language text filled in; a missing reason drops the ": %s".
std::string Fill(const std::string& text, const std::string& reason)
{
    std::string out = text;
    const size_t at = out.find("%s");
    if (at == std::string::npos) return out;
    if (reason.empty()) {
        const size_t colon = out.rfind(':', at);
        // With no reason, "Failed: %s" becomes "Failed": everything from the colon on is erased,
        // including any text after %s. Without a colon, only the "%s" is removed.
        return colon == std::string::npos ? out.erase(at, 2) : out.erase(colon);
    }
    return out.replace(at, 2, reason);
}

// The name a picked program is offered under: a desktop entry's Name, else
// the file's name without the ".desktop" ending.
std::string ProgramName(const std::string& path)
{
    const std::filesystem::path p(path);
    if (p.extension() == ".desktop") {
        std::ifstream in(path);
        std::string line;
        bool entry = false;
        while (std::getline(in, line)) {
            // Each section header resets the flag, so only a Name= line inside [Desktop Entry]
            // counts. Localised keys such as Name[de]= don't match the prefix.
            if (!line.empty() && line[0] == '[') entry = line.rfind("[Desktop Entry]", 0) == 0;
            if (entry && line.rfind("Name=", 0) == 0) return Trimmed(line.substr(5));
        }
        // When no Name is found or the file can't be read, "foo.desktop" gives "foo".
        return p.stem().string();
    }
    return p.filename().string();
}

// A usage's name, or its number for usages without one.
std::string UsageLabel(int usage)
{
    if (usage == 0) return std::string();
    std::string name = KeyUsageName(usage);
    if (!name.empty()) return name;
    char number[16];
    // Usage 5 gives "0x05" and usage 300 gives "0x12C".
    std::snprintf(number, sizeof number, "0x%02X", usage);
    return number;
}

// The longest start of `text` that fits `width` pixels with "…" after it.
std::string Elided(const std::string& text, const FontSpec& font, int width)
{
    if (width <= 0 || TextRenderer::Measure(text, font).cx <= width) return text;
    std::string cut = text;
    while (!cut.empty()) {
        // Each pass backs off over UTF-8 continuation bytes so the cut never ends inside a
        // sequence. A lead byte left last is dropped on the next line.
        do {
            cut.pop_back();
        } while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80);
        if (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0xC0) cut.pop_back();
        // Trimmed drops whitespace at both ends of the kept part before the ellipsis is added and
        // measured.
        const std::string candidate = Trimmed(cut) + "\xE2\x80\xA6";
        if (TextRenderer::Measure(candidate, font).cx <= width) return candidate;
    }
    return "\xE2\x80\xA6";
}

std::string ElidedStart(const std::string& text, const FontSpec& font, int width)
{
    const std::string ellipsis = "\xE2\x80\xA6";
    if (width <= 0 || TextRenderer::Measure(text, font).cx <= width) return text;
    std::string shown = text;
    // Bytes are removed from the front until the ellipsis plus the rest fit. Continuation bytes
    // are skipped so the text starts on a sequence boundary. The loop stops once at most one byte
    // remains, whatever its width.
    while (shown.size() > 1 && TextRenderer::Measure(ellipsis + shown, font).cx > width) {
        shown.erase(0, 1);
        while (!shown.empty() && (static_cast<unsigned char>(shown[0]) & 0xC0) == 0x80) shown.erase(0, 1);
    }
    return ellipsis + shown;
}

}  // namespace kestry::app::keys
