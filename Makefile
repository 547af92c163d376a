# Quick start:  make run   (build and start the calculator)
#               make test  (build and run every test)
BUILD ?= build
ASAN_BUILD ?= build-asan
SOFT_BUILD ?= build-soft
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: run build test test-soft test-sanitize fuzz bench screenshots package-check format format-check clean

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

# Every test again with the software extended type (the one machines without
# the x87 compute with), then the batch command of both builds on the same
# loans: the same bytes in all four forms.
test-soft:
	@tools/ensure-packages.sh test
	@cmake -S . -B $(BUILD) -DQUORVANDELITE_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target quorvandelite
	@cmake -S . -B $(SOFT_BUILD) -DQUORVANDELITE_TESTS=ON -DQUORVANDELITE_SOFT_EXTENDED=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SOFT_BUILD) -j $(JOBS)
	@cd $(SOFT_BUILD) && ctest --output-on-failure -j $(JOBS)
	@tests/extended/same-batch-output.sh $(BUILD) $(SOFT_BUILD)

# The unit and scenario tests again under AddressSanitizer and UBSan.
test-sanitize:
	@tools/ensure-packages.sh test
	@cmake -S . -B $(ASAN_BUILD) -DQUORVANDELITE_TESTS=ON -DQUORVANDELITE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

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

format-check:
	@tools/format-check.sh

format:
	@tools/format-check.sh --fix

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(SOFT_BUILD) $(FUZZ_BUILD) build-bench build-package
