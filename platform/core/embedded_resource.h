#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kestry::platform {

// Binary files compiled into a module (the UI library or the program) and
// found by (module, id, type). Each module has its own table, so the
// library's id 101 and a program's id 101 never meet.
inline constexpr char kLibraryModule[] = "ptk";
inline constexpr char kProgramModule[] = "kestry-mouse";

struct EmbeddedResource {
    int id = 0;
    const char* type = "";  // "PNG", "TTF", "ICO", ...; compared without case
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// Adds a module's resources. Called by the code that km_embed_resources()
// generates, at static initialisation; the data must live for the process.
void RegisterEmbeddedResources(std::string_view module, std::span<const EmbeddedResource> resources);

// The bytes of a resource; empty when the module has no such resource.
std::span<const uint8_t> FindEmbeddedResource(std::string_view module, int id, std::string_view type);

// Registers a table at static initialisation.
struct EmbeddedResourceRegistrar {
    EmbeddedResourceRegistrar(std::string_view module, std::span<const EmbeddedResource> resources)
    {
        RegisterEmbeddedResources(module, resources);
    }
};

}  // namespace kestry::platform
