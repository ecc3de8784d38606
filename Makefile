# Thin wrappers over CMake for the README's commands.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
WINDOWS_BUILD_DIR ?= build-windows
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build test test-sanitize lint run clean windows test-windows

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure --parallel $(JOBS)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize --parallel $(JOBS)
	ctest --preset sanitize --parallel $(JOBS)

lint: build
	cmake --build $(BUILD_DIR) --target lint

# The Windows zip and installer, cross-built on Debian; the first run also builds
# Qt for Windows, once, into ~/.cache/tallimo.
windows:
	scripts/install-deps windows
	BUILD_DIR=$(WINDOWS_BUILD_DIR) JOBS=$(JOBS) scripts/build-windows

# The Windows build's tests under Wine.
test-windows: windows
	BUILD_DIR=$(WINDOWS_BUILD_DIR) JOBS=$(JOBS) scripts/test-windows

run: build
	$(BUILD_DIR)/src/ui/tallimo

clean:
	rm -rf $(BUILD_DIR) build-debug build-sanitize $(WINDOWS_BUILD_DIR)
