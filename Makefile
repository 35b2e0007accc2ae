# The README's two commands: `make run` and `make test`.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all deps build run test install sanitize clean

all: build

deps:
	@./scripts/install-deps.sh

# Developers and CI build with warnings as errors; a plain cmake build does not.
$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRN_WERROR=ON

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Only the five programs and their files: the tests are built by `make test`.
run: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target programs -j $(JOBS)
	./scripts/run-sample.sh $(BUILD)

PREFIX ?= /usr/local

# The programs into PREFIX/lib/mirn, links in PREFIX/bin, the manual page mirn(1).
install: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target programs -j $(JOBS)
	cmake --install $(BUILD) --prefix $(PREFIX)

# The SARIF multitool (npm) serves the tests of mirn's SARIF output only.
test: build
	./scripts/install-sarif-tool.sh
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Unit and whole-program tests under AddressSanitizer and UndefinedBehaviorSanitizer. Optimised
# (with debug information), so that the large-input tests stay within their time limits; GCC's
# maybe-uninitialized warning gives false alarms in <regex> and <functional> under ASan at -O2.
sanitize: deps
	./scripts/install-sarif-tool.sh
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRN_SANITIZE=ON -DMIRN_WERROR=ON \
	  -DCMAKE_CXX_FLAGS=-Wno-maybe-uninitialized
	cmake --build build-asan -j $(JOBS)
	cd build-asan && UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  ctest --output-on-failure -j $(JOBS) \
	  -E "$(SANITIZE_SKIP)"

# Tests that cannot run under ASan: a run held to a 16 MB data segment (ASan's shadow memory
# alone needs more), and the huge-page heap (ASan's allocator takes the place of the C
# library's heap that is advised).
SANITIZE_SKIP = AnalyzerRun.OutOfMemoryEndsWithItsMessage|LargePages.HeapAdvisedWithoutStartingAgain

clean:
	rm -rf $(BUILD) build-asan build-fuzz
