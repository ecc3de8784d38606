# Thin wrappers over CMake for the README's commands.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
WINDOWS_BUILD_DIR ?= build-windows
WEB_BUILD_DIR ?= build-web
# Debian's own Python, which has Debian's python3-selenium (another python3 may come
# first on PATH).
DEBIAN_PYTHON ?= /usr/bin/python3
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# CMake's own makefiles run make recursively; their directory lines are noise here.
MAKEFLAGS += --no-print-directory

.PHONY: all deps test-deps configure build test test-sanitize test-tsan test-package lint run clean \
	windows test-windows web serve-web test-web bench-web bench-compare

# The game alone, with what building and playing need; a build tree that has the
# tests configured keeps them.
all: deps
	@if [ -f $(BUILD_DIR)/CMakeCache.txt ]; then $(cmake_configure) >/dev/null; \
	else $(cmake_configure) -DTALLIMO_BUILD_TESTS=OFF -DTALLIMO_BUILD_BENCH=OFF >/dev/null; fi
	@cmake --build $(BUILD_DIR) --parallel $(JOBS) --target tallimo

# What building and playing need; test-deps adds the test suite's tools.
deps:
	@scripts/install-deps

test-deps:
	@scripts/install-deps test

# The build with its tests and benchmarks. CMake keeps what it found, so configuring
# again is quick and rebuilds nothing that has not changed.
cmake_configure = cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_TARGET_MESSAGES=OFF

configure_tests = $(cmake_configure) -DTALLIMO_BUILD_TESTS=ON -DTALLIMO_BUILD_BENCH=ON >/dev/null

configure: deps test-deps
	@$(configure_tests)

build: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure --parallel $(JOBS)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps test-deps
	cmake --preset sanitize
	cmake --build --preset sanitize --parallel $(JOBS)
	ctest --preset sanitize --parallel $(JOBS)

# The game library's tests again, built with ThreadSanitizer.
test-tsan:
	@scripts/install-deps test tsan
	cmake --preset tsan
	cmake --build --preset tsan --parallel $(JOBS)
	ctest --preset tsan --parallel $(JOBS)

# The .deb as a distribution would judge it: lintian and hardening-check.
test-package: build
	@scripts/install-deps package
	cd $(BUILD_DIR) && cpack -G DEB
	tests/package/check-package --build $(BUILD_DIR)

# The lint tools are installed before CMake configures, so that it finds them.
lint: deps
	@scripts/install-deps test lint
	@$(configure_tests)
	cmake --build $(BUILD_DIR) --target lint

# The Windows zip and installer, cross-built on Debian; the first run also builds
# Qt for Windows, once, into ~/.cache/tallimo.
windows:
	scripts/install-deps windows
	BUILD_DIR=$(WINDOWS_BUILD_DIR) JOBS=$(JOBS) scripts/build-windows

# The Windows build's tests under Wine.
test-windows: windows
	BUILD_DIR=$(WINDOWS_BUILD_DIR) JOBS=$(JOBS) scripts/test-windows

# The web edition, with Debian's emscripten: $(WEB_BUILD_DIR)/site and its zip.
web:
	@scripts/install-deps web
	BUILD_DIR=$(WEB_BUILD_DIR) JOBS=$(JOBS) scripts/build-web

# Serves the site on 127.0.0.1, cross-origin isolated, and prints its address.
serve-web: web
	$(DEBIAN_PYTHON) scripts/serve-web $(WEB_BUILD_DIR)/site

# The web edition played in every engine of WEB_ENGINES, one after the other, each
# run to its end, on the test site (the site with the tests' hooks); the native game,
# built here, gives the puzzles and the states that the page must show for the same
# seeds and clicks. axe-core comes from npm, as tests/web/package-lock.json pins it.
WEB_ENGINES ?= chromium firefox webkit
test-web: web configure
	@scripts/install-deps web-test
	@cd tests/web && { [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund --loglevel=error; }
	@cmake --build $(BUILD_DIR) --parallel $(JOBS) --target tallimo_web_reference
	@failed=; for engine in $(WEB_ENGINES); do \
	    echo "test-web: $$engine"; \
	    TALLIMO_WEB_ENGINE=$$engine $(DEBIAN_PYTHON) tests/web/test_web.py \
	        --site $(WEB_BUILD_DIR)/test-site --reference $(BUILD_DIR)/tests/web/tallimo_web_reference \
	        || failed="$$failed $$engine"; \
	done; \
	if [ -n "$$failed" ]; then echo "test-web failed in:$$failed" >&2; exit 1; fi

# New per size and N in headless Chromium, both builds, beside the native benchmark.
bench-web: web configure
	@scripts/install-deps web-test
	@cmake --build $(BUILD_DIR) --parallel $(JOBS) --target tallimo_bench
	$(DEBIAN_PYTHON) bench/web_bench.py --site $(WEB_BUILD_DIR)/test-site \
		--native $(BUILD_DIR)/bench/tallimo_bench

# This tree's benchmarks against those of BASE (a git ref), interleaved, through
# Google Benchmark's compare.py: `make bench-compare BASE=main [FILTER=regex] [ROUNDS=9]`.
bench-compare:
	@test -n "$(BASE)" || { echo "bench-compare: say BASE=<git ref>" >&2; exit 2; }
	@scripts/install-deps bench
	scripts/bench-compare $(BASE) --jobs $(JOBS) $(if $(FILTER),--filter '$(FILTER)') \
	    $(if $(ROUNDS),--rounds $(ROUNDS))

# Builds only the game itself, so the first start does not wait for the tests.
# A new folder without the tests, whose tools `make run` does not install; a folder
# that has them already keeps them, configured again for the BUILD_TYPE asked for.
run: all
	@$(BUILD_DIR)/src/ui/tallimo

clean:
	@git worktree remove --force build-bench/base-src 2>/dev/null || true # bench-compare's
	rm -rf $(BUILD_DIR) build-debug build-sanitize build-tsan build-bench $(WINDOWS_BUILD_DIR) \
	    $(WEB_BUILD_DIR)
