/*
 * Resolves language text numbers to strings from per-language INI files. The current language id
 * and the folder are process-wide. LookupLanguageText goes through FileFor, which keeps one parsed
 * IniFile per path and parses again only when stat reports a different size or modification time.
 * Callers get a shared pointer, so a re-parse replaces the cache entry without disturbing a lookup
 * still holding the old file.
 */
#include "resources/language.h"

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/paths.h"
#include "platform/core/utf16.h"
#include "platform/locale/locale.h"
#include "resources/ini_file.h"

namespace kestry::resources {
namespace {

// A parsed file and the modification stamp it was parsed at.
struct CachedFile {
    struct timespec mtime {};
    off_t size = -1;
    std::shared_ptr<const IniFile> ini;
};

struct LanguageState {
    std::mutex lock;
    std::string folder;
    std::map<std::string, CachedFile, std::less<>> cache;
};

LanguageState& State()
{
    static LanguageState state;
    return state;
}

std::atomic<int> g_currentLanguage{kLanguageEnglish};

// The parsed file, re-read when its size or modification time changed; null when it cannot be read.
std::shared_ptr<const IniFile> FileFor(const std::string& path)
{
    struct stat st {};
    LanguageState& state = State();
    std::lock_guard lock(state.lock);
    // A vanished file is dropped from the cache, so a later file at that path is read afresh even
    // if its stamp matches the old one.
    if (stat(path.c_str(), &st) != 0) {
        state.cache.erase(path);
        return nullptr;
    }
    // The lock is held through reading and parsing, so the map is never changed by two threads at
    // once, and a changed file is parsed only once.
    CachedFile& entry = state.cache[path];
    if (entry.ini && entry.size == st.st_size && entry.mtime.tv_sec == st.st_mtim.tv_sec &&
        entry.mtime.tv_nsec == st.st_mtim.tv_nsec)
        return entry.ini;
    std::ifstream in(path, std::ios::binary);
    // Returning before the stamps are set leaves this entry to be retried on the next call.
    if (!in) return nullptr;
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    entry.ini = std::make_shared<const IniFile>(IniFile::Parse(bytes, platform::AnsiCodePage()));
    entry.size = st.st_size;
    entry.mtime = st.st_mtim;
    return entry.ini;
}

}  // namespace

int CurrentLanguage()
{
    return g_currentLanguage.load();
}
void SetCurrentLanguage(int languageId)
{
    g_currentLanguage.store(languageId);
}

std::string LanguageFolder()
{
    LanguageState& state = State();
    std::lock_guard lock(state.lock);
    // Filled on first use, and again after SetLanguageFolder stored an empty folder.
    if (state.folder.empty()) state.folder = platform::ProgramFolder() + "language/";
    return state.folder;
}

void SetLanguageFolder(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    LanguageState& state = State();
    std::lock_guard lock(state.lock);
    state.folder = std::move(folder);
}

std::string LanguageFilePath(int languageId)
{
    return LanguageFolder() + std::to_string(languageId) + ".lan";
}

bool LanguageFileExists(int languageId)
{
    return platform::PathExists(LanguageFilePath(languageId));
}

std::string LookupLanguageText(const std::string& path, int id, std::string_view section)
{
    std::shared_ptr<const IniFile> ini = FileFor(path);
    if (!ini) return {};
    // A missing key gives an empty text, which the truncation passes through unchanged.
    return platform::TruncateUtf16(ini->Get(section, std::to_string(id)).value_or(std::string()), kMaxLanguageText);
}

void LoadLanguageString(std::string& text, int id, std::string_view section)
{
    text = LookupLanguageText(LanguageFilePath(CurrentLanguage()), id, section);
}

std::string LanguageString(int id)
{
    std::string text;
    LoadLanguageString(text, id);
    return text;
}

}  // namespace kestry::resources
