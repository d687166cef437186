# The two commands of the README (run, test). Both install what is missing first.
# `make install` installs a finished build (prefix /usr/local, DESTDIR honoured);
# `make deb` builds the Debian package in the build folder.
BUILD_DIR ?= build
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test install deb clean fuzz test-asan test-tsan

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DKM_WERROR=ON $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j2

run: build
	@scripts/run-program $(BUILD_DIR)/bin/kestry-mouse $(BUILD_DIR)/screenshot.png

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j2

install:
	cmake --install $(BUILD_DIR)

deb: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR)

# Checks beyond the README's commands, each in a build tree of its own.
SANITIZER_FILES := $(CURDIR)/tests/sanitizers

# Every fuzz harness (fuzz/), built with clang and run for FUZZ_SECONDS each;
# FUZZERS names some of them instead of all.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZERS ?=
fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DKM_FUZZ=ON \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_DIR) -j2 --target km_fuzzers
	fuzz/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZERS)

# The whole test suite under the address and undefined-behaviour sanitizers.
ASAN_DIR ?= build-asan
test-asan: deps
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DKM_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_DIR) -j2
	cd $(ASAN_DIR) && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	  LSAN_OPTIONS=suppressions=$(SANITIZER_FILES)/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j2

# The tests of threads handing work to one another (device and pairing workers,
# timers, the window queue, the store shared by threads, downloads and upgrade
# tasks on a worker) and the UI tests that change controls from another thread,
# under the thread sanitizer. Other binaries are not built here: ctest's
# placeholders for them, and the UI tests run on the UI thread alone, are left out.
TSAN_DIR ?= build-tsan
TSAN_TESTS ?= device_tests platform_core_tests platform_window_tests store_tests upgrade_tests \
  ui_controls66_tests ui_controls67_tests
TSAN_ENV = TSAN_OPTIONS=suppressions=$(SANITIZER_FILES)/tsan.supp:halt_on_error=1:second_deadlock_stack=1
test-tsan: deps
	@cmake -S . -B $(TSAN_DIR) -G Ninja -DKM_TSAN=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TSAN_DIR) -j2 --target $(TSAN_TESTS)
	cd $(TSAN_DIR) && $(TSAN_ENV) ctest --output-on-failure -j2 -LE 'ui|e2e' -E '_NOT_BUILT$$' && \
	  $(TSAN_ENV) ctest --output-on-failure -j2 -L ui -R 'Thread'
