#pragma once

#include <string>
#include <string_view>

namespace kestry::resources {

// The language ids the program offers; others are used when a file for them ships.
inline constexpr int kLanguageEnglish = 1033;
inline constexpr int kLanguageChinese = 2052;

// Longest text a lookup returns, in UTF-16 units.
inline constexpr size_t kMaxLanguageText = 259;

// Language texts live in "<folder><id>.lan", section "LAN", key = the text
// number in decimal. Parsed files are cached and re-read when they change.
// Safe to call from any thread.

// The language of this run.
int CurrentLanguage();
void SetCurrentLanguage(int languageId);

// Folder of the language files, ending in '/'; by default the program
// folder + "language/".
std::string LanguageFolder();
void SetLanguageFolder(std::string folder);

std::string LanguageFilePath(int languageId);
bool LanguageFileExists(int languageId);

// Text `id` of the section in the current language's file, cut to 259
// UTF-16 units; empty when the file, the section or the key is missing.
void LoadLanguageString(std::string& text, int id, std::string_view section = "LAN");
std::string LanguageString(int id);

// The same lookup in a named file, for another language or a test.
std::string LookupLanguageText(const std::string& path, int id, std::string_view section = "LAN");

}  // namespace kestry::resources
