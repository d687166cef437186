/*
 * Splits a command line on unquoted blanks, with double quotes switching grouping on and off
 * anywhere in an argument.
 */
#include "platform/process/process.h"

namespace kestry::platform {

std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> args;
    std::string current;
    bool inArg = false;
    bool quoted = false;
    for (char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            // Marking the argument as started makes "" an empty argument. ab"c d"e gives abc de,
            // and an unclosed quote runs to the end.
            inArg = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            if (inArg) args.push_back(std::move(current));
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg) args.push_back(std::move(current));
    return args;
}

}  // namespace kestry::platform
