# The version of Kestry Mouse comes from one place: the project version of the
# top-level CMakeLists.txt. From it the build makes
#   kestry_version.h   (target km_version) for --version of the programs,
#   config.xml's software version (assets/), and the package and AppStream
#   release versions (cmake/Package.cmake, packaging/).
# KM_RELEASE_DATE is the date of that version (YYYY-MM-DD), for the release
# lists of the package changelog and the AppStream file.
set(KM_VERSION ${PROJECT_VERSION})
set(KM_RELEASE_DATE 2026-12-12)

set(km_version_dir ${CMAKE_BINARY_DIR}/generated/version)
file(CONFIGURE OUTPUT ${km_version_dir}/kestry_version.h CONTENT
"// Generated from the project version in CMakeLists.txt; do not edit.
#pragma once

namespace kestry {

inline constexpr char kVersion[] = \"@KM_VERSION@\";

}  // namespace kestry
" @ONLY)

add_library(km_version INTERFACE)
target_include_directories(km_version INTERFACE ${km_version_dir})
