#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Helpers shared by the fuzz harnesses.
namespace kestry::fuzz {

// A private folder of this fuzzing process (ends in '/'), made on first use
// and removed with its contents when the process exits.
const std::string& ScratchFolder();

// Writes the bytes to a file; aborts when that fails (the harness is broken,
// not the code under test).
void WriteFileOrDie(const std::string& path, std::string_view bytes);

// Removes everything below `folder` (the folder itself stays).
void EmptyFolder(const std::string& folder);

// Whether the text is well-formed UTF-8.
bool IsUtf8(std::string_view text);

// Stops the run with a message: a broken invariant is a finding.
[[noreturn]] void Fail(const std::string& what);

// Reads the input from the front: single bytes and length-prefixed pieces.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ == size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A piece of at most `max` bytes: its length is the next byte (mod max + 1).
    std::string_view Piece(size_t max);
    // Everything not read yet.
    std::string_view Rest();

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace kestry::fuzz
