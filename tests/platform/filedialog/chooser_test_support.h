#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kestry::platform::testing {

// A temporary folder removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "km_filedialog_XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Sets (or with nullopt unsets) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadText(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Writes a stand-in for a chooser program into `dir`. It writes each argument on a line of its own
// to $STUB_ARGS, prints $STUB_ERR on standard error and $STUB_OUT on standard output, then exits
// with $STUB_STATUS; with $STUB_WAIT set it waits until it is ended instead, and with
// $STUB_REFUSE_ATTACH set it refuses an --attach option as an unknown one.
inline void WriteStubChooser(const std::string& dir, const std::string& name)
{
    const std::string path = dir + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n"
                           "if [ -n \"$STUB_REFUSE_ATTACH\" ]; then\n"
                           "  for a in \"$@\"; do case \"$a\" in --attach*)\n"
                           "    echo \"unknown option $a\" >&2; exit 255;; esac; done\n"
                           "fi\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$STUB_ARGS\"\n"
                           "[ -n \"$STUB_ERR\" ] && printf '%s\\n' \"$STUB_ERR\" >&2\n"
                           "[ -n \"$STUB_OUT\" ] && printf '%s\\n' \"$STUB_OUT\"\n"
                           "[ -n \"$STUB_WAIT\" ] && exec /bin/sleep 60\n"
                           "exit \"${STUB_STATUS:-0}\"\n";
    ::chmod(path.c_str(), 0755);
}

}  // namespace kestry::platform::testing
