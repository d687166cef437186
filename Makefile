# The two commands of the README (run, test). Both install what is missing first.
# `make install` installs a finished build (prefix /usr/local, DESTDIR honoured);
# `make deb` builds the Debian package in the build folder.
BUILD_DIR ?= build
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test install deb clean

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
