#include "tests/packaging/packaging_fixture.h"

namespace kestry::tests {
namespace {

// The options a text names: "-x" or "--name" after a blank, '[', '(' or '|'.
std::set<std::string> OptionsIn(const std::string& text)
{
    std::set<std::string> options;
    const std::regex option("(^|[\\s\\[(|])(--?[a-z][a-z-]*)");
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) options.insert((*it)[2]);
    return options;
}

// A manual page's source with roff's escaped hyphens made plain.
std::string ManSource(const std::string& program)
{
    std::string text = ReadText(kPackagingOut + "man/" + program + ".1");
    for (size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// The item lines of one section of a manual page: the line after each ".TP".
std::vector<std::string> ManItemLines(const std::string& man, const std::string& section)
{
    std::vector<std::string> lines;
    const size_t start = man.find("\n.SH " + section + "\n");
    if (start == std::string::npos) return lines;
    const std::string body = man.substr(start + 1, man.find("\n.SH ", start + 1) - start);
    const std::regex item("\n\\.TP\n([^\n]*)");
    for (std::sregex_iterator it(body.begin(), body.end(), item), end; it != end; ++it) lines.push_back((*it)[1]);
    return lines;
}

// The commands of the tool's help: the lines below "commands:" that start with two blanks and a word.
std::set<std::string> HelpCommands(const std::string& help)
{
    std::set<std::string> commands;
    const size_t start = help.find("\ncommands:\n");
    if (start == std::string::npos) return commands;
    const std::string body = help.substr(start);
    const std::regex command("\n  ([a-z]+)");
    for (std::sregex_iterator it(body.begin(), body.end(), command), end; it != end; ++it) commands.insert((*it)[1]);
    return commands;
}

// The manual pages describe what --help of each program offers: the same options
// (and, for the tool, the same commands), so that neither drifts from the other.
TEST(ManPages, NameTheOptionsAndCommandsOfHelp)
{
    for (const std::string& program : BuiltPrograms()) {
        SCOPED_TRACE(program);
        const ProcessResult help = RunProcess({kBinDir + program, "--help"}, {{"DISPLAY", ""}});
        ASSERT_EQ(help.exitCode, 0) << help.err;
        const std::string man = ManSource(program);
        ASSERT_FALSE(man.empty());
        const std::set<std::string> options = OptionsIn(help.out);
        EXPECT_EQ(OptionsIn(man), options);
        // The OPTIONS section has an item for every option the program takes.
        std::set<std::string> documented;
        for (const std::string& line : ManItemLines(man, "OPTIONS")) documented.merge(OptionsIn(line));
        EXPECT_EQ(documented, options);
        if (program == "kestry-mouse-cli") {
            const auto commands = HelpCommands(help.out);
            EXPECT_GE(commands.size(), 9u);
            std::set<std::string> described;
            const std::regex first("^\\.[A-Z]+ \"?([a-z]+)");
            for (const std::string& line : ManItemLines(man, "COMMANDS"))
                if (std::smatch m; std::regex_search(line, m, first)) described.insert(m[1]);
            EXPECT_EQ(described, commands);
        }
    }
}

TEST(ManPages, RenderWithoutWarnings)
{
    for (const std::string program : {"kestry-mouse", "kestry-mouse-cli"}) {
        const ProcessResult r =
            RunProcess({"groff", "-man", "-Tutf8", "-ww", "-z", kPackagingOut + "man/" + program + ".1"});
        EXPECT_EQ(r.exitCode, 0) << program;
        EXPECT_EQ(r.err, "") << program;
    }
}

}  // namespace
}  // namespace kestry::tests
