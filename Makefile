BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# With ccache installed, unchanged files are not compiled again, also in a fresh clone:
# paths are taken relative to the folder that holds the clone, and the build folder's
# own path is left out of the cache key.
# Looked up when a recipe runs, not when make starts, so a ccache that `deps` has just
# installed serves the first build too.
CCACHE = $(shell command -v ccache 2>/dev/null)
LAUNCHER = $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE))
export CCACHE_BASEDIR ?= $(abspath $(CURDIR)/..)
export CCACHE_NOHASHDIR ?= 1
# A fresh clone's files are all new; the precompiled header needs its defines accepted.
export CCACHE_SLOPPINESS ?= pch_defines,time_macros,include_file_mtime,include_file_ctime

.PHONY: all deps configure build run test bench package install format format-check sanitize \
	sanitize-asan sanitize-tsan configure-asan fuzz clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(LAUNCHER) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The app keeps its data files in the current working directory; `make run` uses ./data.
run: build
	@mkdir -p data
	cd data && ../$(BUILD_DIR)/keystave

# The developer build (developer screens, library check at start-up) on the same ./data.
.PHONY: run-dev
run-dev: build
	@mkdir -p data
	cd data && ../$(BUILD_DIR)/keystave-dev

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The Debian package: $(BUILD_DIR)/keystave_<version>_<arch>.deb.
package: build
	@cmake --build $(BUILD_DIR) --target package

# Installs into /opt/keystave and the CMAKE_INSTALL_PREFIX (/usr/local unless configured).
install: build
	@cmake --install $(BUILD_DIR) --strip

bench: build
	@for b in $(BUILD_DIR)/bench/*_bench; do echo "== $$b"; $$b; done

FORMAT_DIRS = src tests tools bench fuzz
format:
	@find $(FORMAT_DIRS) -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

format-check:
	@find $(FORMAT_DIRS) -name '*.cpp' -o -name '*.hpp' | xargs clang-format --dry-run -Werror

# Sanitizer builds: the Qt-free layers only, each in a build folder of its own, without the
# precompiled header so every file must include what it uses. One clang build serves both the
# AddressSanitizer/UndefinedBehaviorSanitizer test run and the fuzz targets: its code also
# carries libFuzzer's coverage hooks, which do nothing outside a fuzz target.
SANITIZE_CMAKE = $(LAUNCHER) -DKEYSTAVE_BUILD_UI=OFF -DKEYSTAVE_BUILD_BENCH=OFF \
	-DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DCMAKE_BUILD_TYPE=Sanitize $(CMAKE_FLAGS)
SANITIZE_FLAGS = -O1 -g1 -fno-omit-frame-pointer
SANITIZE_SUITES = support core keymap engine records flow tools
# The tests that run threads, for ThreadSanitizer: one filter, in one place.
TSAN_SUITES = support records flow
TSAN_FILTER = *Concurrency*:Worker.*:QueuedTonePlayer.*:FileStreamWriter*:LineFoldCache*:LineFile.Stopped*:AppStart.*BackgroundRead*:SessionCompletion.*LongHistory*:SessionCompletion.*Held*
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
FUZZ_SECONDS ?= 30

sanitize: sanitize-asan sanitize-tsan

configure-asan: deps
	@CC=clang CXX=clang++ cmake -S . -B build-asan $(SANITIZE_CMAKE) -DKEYSTAVE_BUILD_FUZZ=ON >/dev/null \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS) -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all"

sanitize-asan: configure-asan
	@cmake --build build-asan -j $(JOBS) --target $(SANITIZE_SUITES:%=%_tests)
	cd build-asan && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

sanitize-tsan: deps
	@cmake -S . -B build-tsan $(SANITIZE_CMAKE) >/dev/null \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS) -fsanitize=thread"
	@cmake --build build-tsan -j $(JOBS) --target $(TSAN_SUITES:%=%_tests)
	@set -e; for s in $(TSAN_SUITES); do echo "== ThreadSanitizer: $${s}_tests"; \
	  $(SANITIZER_ENV) build-tsan/tests/$$s/$${s}_tests --gtest_filter='$(TSAN_FILTER)' --gtest_brief=1; done

# libFuzzer targets, each run for FUZZ_SECONDS from its seed corpus in fuzz/corpus/.
fuzz: configure-asan
	@cmake --build build-asan -j $(JOBS) --target fuzz_targets
	@FUZZ_SECONDS=$(FUZZ_SECONDS) $(SANITIZER_ENV) scripts/run-fuzz build-asan/fuzz

clean:
	rm -rf $(BUILD_DIR) build-asan build-tsan
