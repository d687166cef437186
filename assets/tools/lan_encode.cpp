// Build helper: writes a UTF-8 language file as UTF-16 LE with a byte-order
// mark and CR LF line ends, the form both this program and a Windows build read.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/core/utf16.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: km_lan_encode <in.utf8> <out.lan>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "km_lan_encode: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::string crlf;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    std::string out = "\xFF\xFE";
    for (char16_t u : kestry::platform::Utf8ToUtf16(crlf)) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file) {
        std::cerr << "km_lan_encode: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
