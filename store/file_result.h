#pragma once

#include <string>

namespace kestry::store {

// Why reading or writing a profile or macro file failed.
enum class FileError {
    None,
    CannotOpen,     // missing or unreadable file
    NotWellFormed,  // not XML, or broken XML
    WrongRoot,      // XML, but not a file of this kind (root, or a required element, missing)
    UnknownId,      // the profile or macro to export does not exist
    StoreFailed,    // the database could not be read or changed; nothing was changed
    CannotWrite,    // the file could not be written; an existing file is left as it was
};

struct FileResult {
    FileError error = FileError::None;
    std::string detail;  // the reason from the XML reader or the file system, for messages
    int line = 0;        // for NotWellFormed: 1-based line of the fault, 0 when unknown

    bool Ok() const { return error == FileError::None; }
};

}  // namespace kestry::store
