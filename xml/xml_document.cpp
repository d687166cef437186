/*
 * Reads, walks, builds and writes XML documents on top of pugixml, keeping the tree and a cursor
 * in a private Impl. Loading decodes the file bytes to UTF-8 with DecodeXmlBytes and parses them
 * into a fresh Impl, which replaces the current one only on success. The cursor is a parent level
 * plus a current element: FindElem, IntoElem and OutOfElem move it, and AddElem and SetAttrib
 * write at it. ToBytes prepends a declaration to pugixml's UTF-8 output and encodes the whole text
 * with EncodeXmlText, and Save writes those bytes through a temporary file. Failures are recorded
 * by Impl::Fail for LastError.
 */
#include "xml/xml_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "platform/locale/codepage.h"
#include "platform/locale/locale.h"

namespace kestry::xml {
namespace {

// Profile and description files are a few kilobytes; anything this large is not one of ours.
constexpr std::streamoff kMaxFileSize = 64 * 1024 * 1024;

// Collects pugixml's output in a string, so the declaration can be put in front and the whole text
// encoded in one step.
struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// 1-based line and column (in characters) of a byte offset into UTF-8 text.
void Locate(std::string_view text, size_t offset, int& line, int& column)
{
    line = 1;
    column = 1;
    // Offsets past the end are clamped to the end.
    offset = std::min(offset, text.size());
    // An error at the very end (no root element) belongs to the last line, not to the empty one
    // after the final line break.
    if (offset == text.size() && offset > 0 && text[offset - 1] == '\n') --offset;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and do not advance the column, so a
    // two-byte "é" moves it by one.
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
}

// The declaration with its encoding attribute set to `name`.
std::string WithEncodingName(const std::string& declaration, const std::string& name)
{
    // If the names differ only in case, the declaration is returned as it is.
    const std::string current = DeclaredEncoding(declaration);
    if (strcasecmp(current.c_str(), name.c_str()) == 0) return declaration;
    size_t pos = declaration.find("encoding");
    if (pos != std::string::npos && !current.empty()) {
        // start is just past the opening quote of the value; the old value's length of characters
        // is replaced. For example, encoding="GBK" with name "UTF-8" becomes encoding="UTF-8".
        size_t start = declaration.find_first_of("\"'", pos) + 1;
        return declaration.substr(0, start) + name + declaration.substr(start + current.size());
    }
    // Without an encoding attribute, one is inserted just before "?>"; a text without "?>" is left
    // as it is.
    size_t close = declaration.find("?>");
    if (close == std::string::npos) return declaration;
    return declaration.substr(0, close) + " encoding=\"" + name + "\"" + declaration.substr(close);
}

// A single write may write only part of the buffer, so this loops until all bytes are written. It
// retries after EINTR, and any other error or a zero-byte write counts as failure.
bool WriteWhole(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Starting with parent at the document puts a new cursor at the top level with no current element.
// codePage is nonzero only for Encoding::Ansi. An empty declaration makes ToBytes write a default
// one.
struct XmlDocument::Impl {
    pugi::xml_document doc;
    pugi::xml_node parent;   // the level: its children are walked
    pugi::xml_node current;  // current element at the level, or null
    std::string declaration;
    Encoding encoding = Encoding::Utf8;
    int codePage = 0;
    XmlError error;

    Impl() : parent(doc) {}

    // Returns false so that callers can report and fail in one statement.
    bool Fail(std::string reason, int line = 0, int column = 0)
    {
        error = XmlError{line, column, std::move(reason)};
        return false;
    }
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>())
{
}
XmlDocument::~XmlDocument() = default;
// A moved-from document holds no Impl, so it may only be assigned to or destroyed.
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

bool XmlDocument::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return impl_->Fail("cannot open " + path + ": " + std::strerror(errno));
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 when the size cannot be found.
    if (size < 0 || size > kMaxFileSize) return impl_->Fail("file too large or unreadable: " + path);
    in.seekg(0);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.read(bytes.data(), size)) return impl_->Fail("cannot read " + path);
    return LoadFromBytes(bytes);
}

bool XmlDocument::LoadFromBytes(std::string_view bytes)
{
    std::string reason;
    // The locale's ANSI code page is the last guess for bytes that are neither marked nor valid
    // UTF-8.
    auto decoded = DecodeXmlBytes(bytes, platform::AnsiCodePage(), reason);
    if (!decoded) return impl_->Fail(reason);

    // Parse into a fresh document so a failure leaves the current one untouched.
    auto parsed = std::make_unique<Impl>();
    pugi::xml_parse_result result =
        parsed->doc.load_buffer(decoded->utf8.data(), decoded->utf8.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        int line = 0, column = 0;
        // The parser's error offset is a byte position in the decoded UTF-8 text, which is the
        // text Locate counts in.
        Locate(decoded->utf8, static_cast<size_t>(result.offset), line, column);
        return impl_->Fail(result.description(), line, column);
    }
    // Text holding no element, such as only a comment, parses without error but is still rejected.
    if (!parsed->doc.document_element()) return impl_->Fail("no root element", 1, 1);
    // Other top-level nodes after the root, such as comments, are passed over; only a second
    // element fails.
    if (pugi::xml_node second = parsed->doc.document_element().next_sibling(); second) {
        for (; second && second.type() != pugi::node_element; second = second.next_sibling()) {
        }
        if (second) {
            int line = 0, column = 0;
            Locate(decoded->utf8, static_cast<size_t>(second.offset_debug()), line, column);
            return impl_->Fail("more than one root element", line, column);
        }
    }
    // Keeping the detected encoding makes Save write the file back in the same encoding. The new
    // Impl has no declaration, so ToBytes writes a default one.
    parsed->encoding = decoded->encoding;
    parsed->codePage = decoded->codePage;
    // Replacing the Impl also puts the cursor back at the top level and clears the previous error.
    impl_ = std::move(parsed);
    return true;
}

bool XmlDocument::IsWellFormed() const
{
    return static_cast<bool>(impl_->doc.document_element());
}

Encoding XmlDocument::GetEncoding() const
{
    return impl_->encoding;
}
int XmlDocument::GetCodePage() const
{
    return impl_->codePage;
}

void XmlDocument::SetEncoding(Encoding encoding, int codePage)
{
    impl_->encoding = encoding;
    // The code page is kept only for Ansi: 0 or a negative value takes the locale's, and other
    // encodings store 0.
    impl_->codePage = encoding == Encoding::Ansi ? (codePage > 0 ? codePage : platform::AnsiCodePage()) : 0;
}

void XmlDocument::ResetPos()
{
    impl_->parent = impl_->doc;
    impl_->current = pugi::xml_node();
}

bool XmlDocument::FindElem(std::string_view name)
{
    // Searching starts after the current element, so calls with the same name visit successive
    // matches. Text and comment nodes are skipped.
    pugi::xml_node node = impl_->current ? impl_->current.next_sibling() : impl_->parent.first_child();
    for (; node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element && (name.empty() || name == node.name())) {
            impl_->current = node;
            return true;
        }
    }
    return false;
}

bool XmlDocument::IntoElem()
{
    // There must be a current element to step into, for example one found with FindElem.
    if (!impl_->current) return false;
    impl_->parent = impl_->current;
    impl_->current = pugi::xml_node();
    return true;
}

bool XmlDocument::OutOfElem()
{
    // At the top level there is nothing to step out of.
    if (impl_->parent == impl_->doc) return false;
    // The element stepped into becomes current again, so the next FindElem continues after it.
    impl_->current = impl_->parent;
    impl_->parent = impl_->parent.parent();
    return true;
}

std::string XmlDocument::GetTagName() const
{
    return impl_->current ? impl_->current.name() : std::string();
}

std::string XmlDocument::GetAttrib(std::string_view name) const
{
    if (!impl_->current) return {};
    // pugixml gives "" as the value of a missing attribute.
    return impl_->current.attribute(std::string(name).c_str()).value();
}

void XmlDocument::SetDeclaration(std::string_view text)
{
    impl_->declaration = std::string(text);
    const std::string name = DeclaredEncoding(text);
    // A declaration without an encoding, or naming UTF-8, means UTF-8 without a mark, and "UTF-16"
    // means little-endian.
    if (name.empty() || strcasecmp(name.c_str(), "UTF-8") == 0) {
        SetEncoding(Encoding::Utf8);
    } else if (strcasecmp(name.c_str(), "UTF-16") == 0) {
        SetEncoding(Encoding::Utf16LE);
    } else if (int cp = platform::CodePageFromEncodingName(name); cp > 0) {
        SetEncoding(Encoding::Ansi, cp);
    } else {
        SetEncoding(Encoding::Utf8);  // an encoding we cannot write: the declaration is corrected on save
    }
}

bool XmlDocument::AddElem(std::string_view name)
{
    if (name.empty()) return impl_->Fail("element without a name");
    // Checked before the insert so that the document keeps a single root.
    if (impl_->parent == impl_->doc && impl_->doc.document_element()) return impl_->Fail("a second root element");
    const std::string n(name);
    // Inserting after the current element keeps the elements in the order they are added. With no
    // current element, the new one goes after any children the level already has.
    pugi::xml_node node = impl_->current ? impl_->parent.insert_child_after(n.c_str(), impl_->current)
                                         : impl_->parent.append_child(n.c_str());
    if (!node) return impl_->Fail("cannot add element " + n);
    impl_->current = node;
    return true;
}

bool XmlDocument::SetAttrib(std::string_view name, std::string_view value)
{
    if (!impl_->current || name.empty()) return impl_->Fail("no current element for attribute");
    const std::string n(name);
    pugi::xml_attribute attr = impl_->current.attribute(n.c_str());
    // An existing attribute is overwritten rather than added a second time.
    if (!attr) attr = impl_->current.append_attribute(n.c_str());
    return attr.set_value(std::string(value).c_str());
}

bool XmlDocument::SetAttrib(std::string_view name, int value)
{
    return SetAttrib(name, std::to_string(value));
}

bool XmlDocument::ToBytes(std::string& out)
{
    const std::string name = EncodingName(impl_->encoding, impl_->codePage);
    // The default declaration ends in "\r\n"; pugixml's own declaration is turned off below, so
    // only this one is written.
    std::string text = impl_->declaration.empty() ? "<?xml version=\"1.0\" encoding=\"" + name + "\"?>\r\n"
                                                  : WithEncodingName(impl_->declaration, name);
    StringWriter writer;
    // The text is produced as UTF-8 and indented with tabs, then converted to the document's
    // encoding as a whole.
    impl_->doc.save(writer, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    text += writer.text;
    std::string reason;
    auto bytes = EncodeXmlText(text, impl_->encoding, impl_->codePage, reason);
    if (!bytes) return impl_->Fail(reason);
    out = std::move(*bytes);
    return true;
}

bool XmlDocument::Save(const std::string& path)
{
    std::string bytes;
    if (!ToBytes(bytes)) return false;
    // The temporary file sits beside the target, so the rename that replaces the target stays
    // within one directory.
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return impl_->Fail("cannot write " + path + ": " + std::strerror(errno));
    bool ok = WriteWhole(fd, bytes);
    // errno is saved before close can change it.
    int savedErrno = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        // mkstemp creates the file readable by its owner only; the mode is widened before the file
        // takes the target's place.
        fchmodat(AT_FDCWD, temp.c_str(), 0644, 0);
        ok = std::rename(temp.c_str(), path.c_str()) == 0;
        savedErrno = errno;
    }
    // On any failure the temporary file is removed, so no partial file is left beside the target.
    if (!ok) {
        ::unlink(temp.c_str());
        return impl_->Fail("cannot write " + path + ": " + std::strerror(savedErrno));
    }
    return true;
}

// Only Load and LoadFromBytes clear the error, when they succeed; other successful calls leave the
// last failure in place.
const XmlError& XmlDocument::LastError() const
{
    return impl_->error;
}

}  // namespace kestry::xml
