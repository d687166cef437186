#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "xml/xml_encoding.h"

namespace kestry::xml {

// Why loading, parsing or saving failed. `line` and `column` are 1-based and
// 0 when the failure is not at a place in the text (a missing file).
struct XmlError {
    int line = 0;
    int column = 0;
    std::string reason;
};

// An XML document walked and built with a cursor.
//
// The cursor is a current element at a current level (the children of a
// parent element, or the top level). Reading finds the next element of a
// name after the current one, so elements must come in the order the reader
// asks for them: one that lies before the current element is not seen.
// Writing adds elements after the current one and sets its attributes.
//
// Files are read in UTF-8 (with or without a mark), UTF-16 with a mark in
// either byte order, and a Windows code page (from the declaration or the
// locale). No DTD is processed and no external entity is ever loaded.
// Failures are return values; LastError() says where and why.
class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // Reads and parses a file. On failure the document keeps what it held.
    bool Load(const std::string& path);
    // Parses the bytes of a file held in memory (any supported encoding).
    bool LoadFromBytes(std::string_view bytes);
    // True when the document has a root element.
    bool IsWellFormed() const;

    // Encoding the document was loaded in, or set for saving.
    Encoding GetEncoding() const;
    int GetCodePage() const;
    void SetEncoding(Encoding encoding, int codePage = 0);

    // Cursor back to the top level, before the root element.
    void ResetPos();
    // Makes the next element named `name` (any element for "") after the
    // current one at this level the current element. False, cursor unchanged, when there is none.
    bool FindElem(std::string_view name = {});
    // Steps into the current element: its children become the level, with no current element yet.
    bool IntoElem();
    // Steps back out: the element that was stepped into becomes current again.
    bool OutOfElem();
    // Name of the current element ("" when none).
    std::string GetTagName() const;
    // Attribute of the current element; "" when it or the element is missing.
    std::string GetAttrib(std::string_view name) const;

    // Declaration written at the start of the file by Save, as given (for
    // example with a trailing "\r\n"). Its encoding attribute sets the encoding.
    void SetDeclaration(std::string_view text);
    // Adds an element after the current one at this level and makes it
    // current. At the top level only one root element is allowed.
    bool AddElem(std::string_view name);
    bool SetAttrib(std::string_view name, std::string_view value);
    bool SetAttrib(std::string_view name, int value);

    // The whole document as file bytes in its encoding.
    bool ToBytes(std::string& out);
    // Writes the file through a temporary file and a rename, so a failed
    // save leaves an existing file as it was.
    bool Save(const std::string& path);

    const XmlError& LastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kestry::xml
