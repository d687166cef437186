/*
 * Keeps one fontconfig configuration for the process, extended with alias rules built from the
 * Aliases table and with private fonts. Private font bytes are written to a runtime or temporary
 * folder by WriteOnce and then added as application fonts by AddPrivateFile, which reads the
 * family name from the file itself. Resolve and ResolveFor go through EntryFor, which caches, per
 * family name, how fontconfig serves it and, for aliases with Latin targets, a character set for
 * choosing a family per text. Every change to the font set clears that cache and bumps the
 * generation counter. Public methods hold the recursive mutex, and EntryFor and ClearCache rely on
 * the caller holding it.
 */
#include "platform/gfx/font_registry.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/core/embedded_resource.h"
#include "platform/core/paths.h"

namespace kestry::platform {
namespace {

// Recovers the fontconfig configuration that the class keeps as an opaque pointer.
FcConfig* Fc(void* p)
{
    return static_cast<FcConfig*>(p);
}

// Names the per-user runtime subfolder and is also the prefix of the temporary folder's name.
const char kFolderName[] = "kestry-mouse";

// The folder private fonts are written to, created on first use: the
// per-user runtime folder, which outlives us and is shared by instances,
// or else a temporary folder of this process, removed at exit.
struct FontFolder {
    std::string path;
    bool temporary = false;

    // A runtime folder and its files are left in place for other instances. A temporary folder is
    // first emptied of the files recorded in files and then removed, which rmdir does only when
    // nothing else is left in it.
    ~FontFolder()
    {
        if (!temporary) return;
        for (const std::string& f : files) unlink(f.c_str());
        rmdir(path.c_str());
    }
    std::vector<std::string> files;
};

// Function-local static: the first caller builds it once, in a thread-safe way, and it is
// destroyed at normal process exit, which runs the cleanup above. An empty path means no folder
// could be had, and AddPrivate then refuses every font.
FontFolder& PrivateFontFolder()
{
    static FontFolder folder = [] {
        FontFolder f;
        // Only an absolute runtime path is used, and only when the subfolder can be made and
        // written to; otherwise the temporary folder is tried.
        if (const char* rt = std::getenv("XDG_RUNTIME_DIR"); rt && rt[0] == '/') {
            f.path = std::string(rt) + "/" + kFolderName + "/";
            if (CreateFolderPath(f.path) && access(f.path.c_str(), W_OK) == 0) return f;
        }
        // mkdtemp replaces the six X characters in place, so tmpl itself becomes the folder's
        // name, e.g. /tmp/kestry-mouse-a1B2c3.
        std::string tmpl = "/tmp/" + std::string(kFolderName) + "-XXXXXX";
        f.path = mkdtemp(tmpl.data()) ? tmpl + "/" : std::string();
        f.temporary = !f.path.empty();
        return f;
    }();
    return folder;
}

// Keeps a caller's name inside the folder. Every byte outside [A-Za-z0-9._-], slashes and each
// byte of a multibyte UTF-8 character included, becomes '_', and a leading dot or an empty name
// gets an 'f' in front: "My Font!.ttf" gives "My_Font_.ttf", "../x" gives "f.._x", "" gives "f".
std::string SafeFileName(const std::string& name)
{
    std::string out;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == '_';
        out.push_back(ok ? c : '_');
    }
    if (out.empty() || out[0] == '.') out.insert(out.begin(), 'f');
    return out;
}

// The size is checked through stat first, so a file of another length, or one that is not a
// regular file, is never read; only an exact byte match counts.
bool SameContent(const std::string& path, std::span<const uint8_t> bytes)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) != bytes.size()) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return data.size() == bytes.size() && std::memcmp(data.data(), bytes.data(), bytes.size()) == 0;
}

// Writes the bytes to path unless it already holds them; atomic through a
// temporary file and rename, so concurrent instances never read half a font.
bool WriteOnce(const std::string& path, std::span<const uint8_t> bytes)
{
    if (SameContent(path, bytes)) return true;
    // mkstemp fills in the suffix in place, and the temporary file sits beside the target, so
    // rename stays within one filesystem and replaces the target in one step.
    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // Short writes are continued. An error or a zero-byte write stops the loop, leaving done
        // short so the file is discarded below.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bool ok = done == bytes.size() && close(fd) == 0;
    if (ok) ok = rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(tmp.c_str());
    return ok;
}

// The fontconfig rules for the aliases: each family is preferred, in
// order, over the name asked for.
std::string AliasConfig()
{
    // Only targets become preferences here; latinTargets are not listed, since EntryFor picks them
    // per text.
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
    for (const FamilyAlias& a : FontRegistry::Aliases()) {
        // binding="same" gives the preferred families the same strength as the name they stand in
        // for.
        xml << "  <alias binding=\"same\">\n    <family>" << a.family << "</family>\n    <prefer>\n";
        for (const std::string& t : a.targets) xml << "      <family>" << t << "</family>\n";
        xml << "    </prefer>\n  </alias>\n";
    }
    xml << "</fontconfig>\n";
    return xml.str();
}

// Compares family names without regard to case, so "noto sans" and "Noto Sans" are the same
// family.
bool SameFamily(const FcChar8* a, const std::string& b)
{
    return FcStrCmpIgnoreCase(a, reinterpret_cast<const FcChar8*>(b.c_str())) == 0;
}

// The font fontconfig picks for a family name, aliases applied; null when none.
FcPattern* MatchFamily(FcConfig* config, const std::string& family)
{
    // The pattern goes through the configuration's substitutions, which apply the alias rules, and
    // then through the defaults before matching. The returned match is the caller's to destroy,
    // while the query pattern is freed here.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

// True when the character set has every character of the UTF-8 text (control
// characters aside); false for text that is not UTF-8.
bool Covers(const FcCharSet* chars, std::string_view text)
{
    const auto* p = reinterpret_cast<const FcChar8*>(text.data());
    int left = static_cast<int>(text.size());
    while (left > 0) {
        FcChar32 c = 0;
        // FcUtf8ToUcs4 returns the byte length of one character, or a non-positive value for a
        // malformed sequence. Characters below 0x20 are not looked up, so a trailing newline
        // demands no glyph, and empty text is covered trivially.
        const int n = FcUtf8ToUcs4(p, &c, left);
        if (n <= 0) return false;
        if (c >= 0x20 && !FcCharSetHasChar(chars, c)) return false;
        p += n;
        left -= n;
    }
    return true;
}

}  // namespace

const std::vector<FamilyAlias>& FontRegistry::Aliases()
{
    // Built once on first use. Only the two CJK entries have latinTargets; the others have an
    // empty Latin list, so their entries never get a Latin family.
    static const std::vector<FamilyAlias> aliases = {
        {"Segoe UI", {"Noto Sans", "DejaVu Sans"}},
        {"Arial", {"Liberation Sans"}},
        {"楷体", {"AR PL UKai CN", "Noto Serif CJK SC"}, {"Noto Serif", "DejaVu Serif"}},
        {"黑体", {"Noto Sans CJK SC", "WenQuanYi Zen Hei"}, {"Noto Sans", "DejaVu Sans"}},
    };
    return aliases;
}

FontRegistry& FontRegistry::Instance()
{
    // Constructed on the first call and destroyed at process exit; the constructor is private, so
    // this is the only instance.
    static FontRegistry registry;
    return registry;
}

FontRegistry::FontRegistry()
{
    FcInit();
    // This is a configuration of our own rather than fontconfig's current one. When loading fails,
    // config_ stays null and every public query returns empty.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return;
    // Our own configuration: no rescans that would rebuild it without the
    // private fonts and aliases.
    FcConfigSetRescanInterval(config, 0);
    std::string aliases = AliasConfig();
    // The alias rules are parsed into the configuration before it is published in config_.
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(aliases.c_str()), FcTrue);
    config_ = config;
}

FontRegistry::~FontRegistry()
{
    // The character sets are freed first, while the configuration they came from still exists.
    ClearCache();
    if (config_) FcConfigDestroy(Fc(config_));
}

void FontRegistry::ClearCache()
{
    // Called with the mutex held, or from the destructor. Frees the character sets the entries
    // own; EntryFor rebuilds the resolutions lazily.
    for (Entry& e : cache_)
        if (e.latinChars) FcCharSetDestroy(static_cast<FcCharSet*>(e.latinChars));
    cache_.clear();
}

std::string FontRegistry::AddPrivateFile(const std::string& path)
{
    std::lock_guard lock(mutex_);
    if (!config_) return {};
    // The family comes from the file itself.
    std::string family;
    int count = 0;
    // Only face 0 of the file is examined, and its first family name is taken.
    if (FcPattern* p = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count)) {
        FcChar8* f = nullptr;
        // The string belongs to the pattern, so it is copied before the pattern is destroyed.
        if (FcPatternGetString(p, FC_FAMILY, 0, &f) == FcResultMatch) family = reinterpret_cast<const char*>(f);
        FcPatternDestroy(p);
    }
    if (family.empty()) return {};
    if (!FcConfigAppFontAddFile(Fc(config_), reinterpret_cast<const FcChar8*>(path.c_str()))) return {};
    privateFiles_.push_back(path);
    // A new font can turn a cached None or Alias into Found, so every cached resolution is dropped
    // and the generation is bumped for renderers.
    ClearCache();
    ++generation_;
    return family;
}

std::string FontRegistry::AddPrivate(std::span<const uint8_t> bytes, const std::string& fileName)
{
    // Fails early on empty bytes, or when no private folder could be made.
    if (bytes.empty()) return {};
    FontFolder& folder = PrivateFontFolder();
    if (folder.path.empty()) return {};
    const std::string path = folder.path + SafeFileName(fileName);
    {
        // The lock keeps two threads of this process from writing the same path at once. It is
        // released before AddPrivateFile, which takes it again. Files in a temporary folder are
        // recorded so the folder's destructor can delete them.
        std::lock_guard lock(mutex_);
        if (!WriteOnce(path, bytes)) return {};
        if (folder.temporary) folder.files.push_back(path);
    }
    return AddPrivateFile(path);
}

std::string FontRegistry::AddPrivateResource(std::string_view module, int id, std::string_view type)
{
    // Module "ui" with id 7 gives the file name "ui-7.ttf". A resource that is not found gives an
    // empty span, which AddPrivate rejects.
    return AddPrivate(FindEmbeddedResource(module, id, type), std::string(module) + "-" + std::to_string(id) + ".ttf");
}

void FontRegistry::ClearPrivate()
{
    std::lock_guard lock(mutex_);
    // Without private fonts nothing changes, so the generation is not bumped. Files already
    // written to the folder stay on disk.
    if (!config_ || privateFiles_.empty()) return;
    FcConfigAppFontClear(Fc(config_));
    privateFiles_.clear();
    ClearCache();
    ++generation_;
}

std::vector<std::string> FontRegistry::PrivateFiles() const
{
    std::lock_guard lock(mutex_);
    // A copy taken under the lock, so callers never see the vector change under them.
    return privateFiles_;
}

uint64_t FontRegistry::Generation() const
{
    std::lock_guard lock(mutex_);
    return generation_;
}

FontRegistry::Entry& FontRegistry::EntryFor(const std::string& family)
{
    // The caller holds the mutex and config_ is non-null. The search is linear; each family asked
    // for gets one entry, which lives until the cache is cleared.
    for (Entry& e : cache_)
        if (e.family == family) return e;

    Entry entry;
    entry.family = family;
    const FamilyAlias* alias = nullptr;
    // The table entry for this family, if any; its targets and latinTargets drive both passes
    // below.
    for (const FamilyAlias& a : Aliases())
        if (a.family == family) alias = &a;
    if (FcPattern* match = MatchFamily(Fc(config_), family)) {
        ResolvedFamily& out = entry.resolved;
        FcChar8* f = nullptr;
        // The match's family values are walked in order, and the first one that is either the
        // requested family (Found) or one of the alias targets (Alias) decides. A match whose
        // families are neither, such as a fallback font, leaves None.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &f) == FcResultMatch; ++i) {
            if (SameFamily(f, family)) {
                out = {FontResolution::Found, family};
                break;
            }
            for (size_t t = 0; alias && t < alias->targets.size(); ++t) {
                if (SameFamily(f, alias->targets[t])) out = {FontResolution::Alias, alias->targets[t]};
            }
            if (out.kind == FontResolution::Alias) break;
        }
        FcPatternDestroy(match);
    }
    // Latin families are looked up only when the name itself is not installed. Each latinTarget is
    // matched in turn, and it counts only when fontconfig returns that very family, not a
    // substitute, together with a character set. The set is copied because the match pattern is
    // destroyed.
    for (size_t t = 0; alias && entry.resolved.kind != FontResolution::Found && t < alias->latinTargets.size(); ++t) {
        const std::string& target = alias->latinTargets[t];
        FcPattern* match = MatchFamily(Fc(config_), target);
        if (!match) continue;
        FcChar8* f = nullptr;
        FcCharSet* chars = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &f) == FcResultMatch && SameFamily(f, target) &&
            FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch) {
            entry.latin = {FontResolution::Alias, target};
            entry.latinChars = FcCharSetCopy(chars);
        }
        FcPatternDestroy(match);
        if (entry.latinChars) break;
    }
    cache_.push_back(std::move(entry));
    // The reference stays valid only until cache_ grows or is cleared, so callers use it before
    // releasing the lock.
    return cache_.back();
}

ResolvedFamily FontRegistry::Resolve(const std::string& family)
{
    std::lock_guard lock(mutex_);
    // No configuration or an empty name gives the default: None with an empty family.
    if (!config_ || family.empty()) return {};
    return EntryFor(family).resolved;
}

ResolvedFamily FontRegistry::ResolveFor(const std::string& family, std::string_view text)
{
    std::lock_guard lock(mutex_);
    if (!config_ || family.empty()) return {};
    const Entry& e = EntryFor(family);
    // Empty text counts as covered, so it gets the Latin family when there is one. "Hello" gets
    // the Latin family when that family has those glyphs, while text with a CJK character gets the
    // resolved family.
    if (e.latinChars && Covers(static_cast<const FcCharSet*>(e.latinChars), text)) return e.latin;
    return e.resolved;
}

}  // namespace kestry::platform
