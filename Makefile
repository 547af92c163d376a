# Quick start:  make run   (build and start the calculator)
#               make test  (build and run every test)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
ARM64_BUILD ?= build-arm64
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: run build test test-sanitize test-arm64 fuzz bench screenshots package-check \
        package-check-arm64 format format-check clean

run: build
	@$(BUILD)/app/quorvandelite

build:
	@tools/ensure-packages.sh run
	@cmake -S . -B $(BUILD) -DQUORVANDELITE_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target quorvandelite

test:
	@tools/ensure-packages.sh test
	@cmake -S . -B $(BUILD) -DQUORVANDELITE_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The unit and scenario tests again under AddressSanitizer and UBSan.
test-sanitize:
	@tools/ensure-packages.sh test
	@cmake -S . -B $(ASAN_BUILD) -DQUORVANDELITE_TESTS=ON -DQUORVANDELITE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The arm64 build (Release, as its package ships it), cross-compiled with
# Debian's cross compiler, every test run under qemu-aarch64; then the arm64
# program's batch output against this machine's, byte for byte.
test-arm64:
	@tools/ensure-packages.sh arm64
	@cmake -S . -B $(ARM64_BUILD) --toolchain cmake/aarch64-linux-gnu.cmake --no-warn-unused-cli \
	  -DCMAKE_BUILD_TYPE=Release -DQUORVANDELITE_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ARM64_BUILD) -j $(JOBS)
	@cd $(ARM64_BUILD) && ctest --output-on-failure -j $(JOBS)
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target quorvandelite
	@tools/compare-batch.sh $(BUILD)/app/quorvandelite "qemu-aarch64 $(ARM64_BUILD)/app/quorvandelite"

# The libFuzzer targets, FUZZ_SECONDS each (clang).
FUZZ_SECONDS ?= 30
fuzz:
	@tools/ensure-packages.sh all
	@tools/run-fuzzers.sh $(FUZZ_SECONDS)

# Google Benchmark of the number texts and of the longest schedule.
bench:
	@tools/ensure-packages.sh all
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUORVANDELITE_BENCH=ON -DQUORVANDELITE_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS) --target quorvandelite_bench
	@build-bench/bench/quorvandelite_bench

# The pictures of docs/, from scripted sessions on the headless terminal.
screenshots:
	@tools/ensure-packages.sh run
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target quorvandelite_screenshots
	@$(BUILD)/tools/quorvandelite_screenshots docs

# Builds the Debian package and tries the unpacked program on a pseudo-terminal.
package-check:
	@tools/ensure-packages.sh all
	@tools/package-check.sh

# The same for the arm64 package, from the build that test-arm64 tested.
package-check-arm64: test-arm64
	@tools/ensure-packages.sh all
	@ARCH=arm64 BUILD=$(ARM64_BUILD) RUN_TESTS=0 CMAKE_FLAGS="$(CMAKE_FLAGS)" tools/package-check.sh

format-check:
	@tools/format-check.sh

format:
	@tools/format-check.sh --fix

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(ARM64_BUILD) build-bench build-package build-package-arm64
