#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestry::platform {

// How a family name the program asks for is served.
enum class FontResolution {
    Found,  // an installed or private font has that family
    Alias,  // served by the family that our alias table names for it
    None,   // neither: text in that family is not drawn
};

struct ResolvedFamily {
    FontResolution kind = FontResolution::None;
    std::string family;  // the family that draws (empty for None)
};

// A family name of the program and the Linux families that stand in for it,
// in order of preference. Where the targets are CJK faces, `latinTargets` name
// families that draw a text all of whose characters they have: a CJK face is
// several megabytes of font file and tables, opened only for text that needs it.
struct FamilyAlias {
    std::string family;
    std::vector<std::string> targets;
    std::vector<std::string> latinTargets = {};
};

// The process's font set: the installed fonts, the process-private fonts
// and the aliases for the family names the program uses. One per process;
// all members are thread-safe. Owns a fontconfig configuration of its own,
// so nothing else in the process changes what it finds.
class FontRegistry {
public:
    static FontRegistry& Instance();

    // Makes a font available to this process only. The bytes are written
    // once to $XDG_RUNTIME_DIR/kestry-mouse/<fileName> (a private temporary
    // folder when there is no runtime folder) and added from there. Returns
    // the font's family name; empty on failure.
    std::string AddPrivate(std::span<const uint8_t> bytes, const std::string& fileName);
    // The same for a font file on disk.
    std::string AddPrivateFile(const std::string& path);
    // The same for an embedded font resource (module, id, type), written as
    // "<module>-<id>.ttf"; empty when there is no such resource.
    std::string AddPrivateResource(std::string_view module, int id, std::string_view type);
    // Forgets every private font.
    void ClearPrivate();
    // Files of the private fonts added so far.
    std::vector<std::string> PrivateFiles() const;

    ResolvedFamily Resolve(const std::string& family);
    // The family that draws `text` in `family`: the alias's first installed
    // Latin target when it has a glyph for every character of the text (an
    // empty text included), else what Resolve gives.
    ResolvedFamily ResolveFor(const std::string& family, std::string_view text);
    static const std::vector<FamilyAlias>& Aliases();

    // Bumped whenever the font set changes, so renderers can drop caches.
    uint64_t Generation() const;
    // The FcConfig* in use, and the lock that guards every use of it
    // (text layout included), for the graphics module only.
    void* NativeConfig() const { return config_; }
    std::recursive_mutex& Mutex() const { return mutex_; }

private:
    FontRegistry();
    ~FontRegistry();

    struct Entry {
        std::string family;
        ResolvedFamily resolved;
        ResolvedFamily latin;        // None when the alias has no installed Latin target
        void* latinChars = nullptr;  // its FcCharSet*, owned
    };
    Entry& EntryFor(const std::string& family);
    void ClearCache();

    mutable std::recursive_mutex mutex_;
    void* config_ = nullptr;
    uint64_t generation_ = 1;
    std::vector<std::string> privateFiles_;
    std::vector<Entry> cache_;
};

}  // namespace kestry::platform
