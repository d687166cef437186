/*
 * Wraps XmlDocument loading and saving in FileResult values and parses strict decimal integers.
 * Before parsing, loading checks existence, file kind and read access, so each failure gets its
 * own reason. It then checks the tag of the top element.
 */
#include "store/xml_file.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "xml/xml_document.h"

namespace kestry::store {

FileResult LoadXmlFile(const std::string& path, std::string_view root, xml::XmlDocument& doc)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {FileError::CannotOpen, "no such file", 0};
    if (!std::filesystem::is_regular_file(path, ec)) return {FileError::CannotOpen, "not a file", 0};
    if (::access(path.c_str(), R_OK) != 0) return {FileError::CannotOpen, std::strerror(errno), 0};
    if (!doc.Load(path)) return {FileError::NotWellFormed, doc.LastError().reason, doc.LastError().line};
    doc.ResetPos();
    // The cursor is reset first so that FindElem finds the top element, which must carry the
    // expected tag; a document with no element fails here too.
    if (!doc.FindElem() || doc.GetTagName() != root)
        return {FileError::WrongRoot, "the root element is not <" + std::string(root) + ">", 0};
    return {};
}

FileResult SaveXmlFile(xml::XmlDocument& doc, const std::string& path)
{
    if (!doc.Save(path)) return {FileError::CannotWrite, doc.LastError().reason, 0};
    return {};
}

std::optional<int> DecimalInt(std::string_view text)
{
    // A leading '+' is dropped because from_chars does not accept it, but "+-5" is refused rather
    // than read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace kestry::store
