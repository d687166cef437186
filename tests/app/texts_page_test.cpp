// The texts tab driven like a user on the headless display.
#include <gtest/gtest.h>

#include "tests/app/key_page_fixture.h"

namespace kestry::apptest {
namespace {
}  // namespace
}  // namespace kestry::apptest
