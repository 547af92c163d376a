# Quick start:  make run      (build and start the calculator: build/app/quorvandelite)
#               make test     (build and run every test)
#               make install  (as root: the Release build of the program, its manual
#                              page and its bash completion under PREFIX,
#                              /usr/local unless told)
BUILD ?= build
INSTALL_BUILD ?= build-install
ASAN_BUILD ?= build-asan
SOFT_BUILD ?= build-soft
FUZZ_BUILD ?= build-fuzz
ARM64_BUILD ?= build-arm64
WEB_BUILD ?= build-web
PYTHON_BUILD ?= build-python
# Debian's Python, whose pybind11, numpy and pandas the module is built and
# tested with (a python3 earlier on PATH may be another one).
PYTHON ?= /usr/bin/python3
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

# The makes that CMake's makefiles start under this one would each say which
# directory they enter and leave: a wall of lines that tells nothing here.
MAKEFLAGS += --no-print-directory

.PHONY: run build install install-check test test-soft test-month-step test-sanitize test-arm64 web web-test web-bench web-stream-check fuzz bench screenshots \
        python python-test python-plot python-bench \
        package-check package-check-arm64 format format-check clean

run: build
	@$(BUILD)/app/quorvandelite

# The program, and the documents that `cmake --install` puts beside it, with
# one line of progress rather than a line for every file.
build:
	@tools/ensure-packages.sh run
	@cmake -S . -B $(BUILD) -DQUORVANDELITE_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@tools/quiet-build.sh $(BUILD) $(JOBS) quorvandelite quorvandelite_package_documents

# The Release build, as the README's Install section and the Debian package
# build it (optimised across the libraries, Debian's hardening flags), in a
# folder of its own so that the tests' build with its debug information is
# never what is installed; then its program stripped, its manual page, its
# bash completion and the copyright and changelog in share/doc/quorvandelite,
# under PREFIX (DESTDIR stages them), and the list of what went where. Run
# as root (sudo make install), it hands the build folder and its list
# (install_manifest.txt) back to the owner of the source tree, so that a
# build as yourself can still replace them.
install:
	@tools/ensure-packages.sh run
	@cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORVANDELITE_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@tools/quiet-build.sh $(INSTALL_BUILD) $(JOBS) quorvandelite quorvandelite_package_documents
	@cmake --install $(INSTALL_BUILD) --prefix $(PREFIX) --strip >/dev/null
	@if [ "$$(id -u)" = 0 ]; then chown -R --reference=. $(INSTALL_BUILD); fi
	@echo "Installed the Release build of $(INSTALL_BUILD)/, stripped:"
	@awk -v staged="$(DESTDIR)" '{ print "  " (staged != "" && index($$0, staged) != 1 ? staged : "") $$0 }' \
	  $(INSTALL_BUILD)/install_manifest.txt

# make install under a scratch prefix, then what it put there: the Release
# build, hardened and stripped, where make install said (tools/install-check.sh).
install-check:
	@JOBS=$(JOBS) INSTALL_BUILD=$(INSTALL_BUILD) tools/install-check.sh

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

# The month step's shortcuts held to the general rule over tens of millions
# of drawn months (ctest draws 400,000), with both extended types.
MONTH_CASES ?= 25000000
test-month-step:
	@tools/ensure-packages.sh test
	@cmake -S . -B $(BUILD) -DQUORVANDELITE_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target quorvandelite_calculator_tests
	@cmake -S . -B $(SOFT_BUILD) -DQUORVANDELITE_TESTS=ON -DQUORVANDELITE_SOFT_EXTENDED=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SOFT_BUILD) -j $(JOBS) --target quorvandelite_calculator_tests
	@for build in $(BUILD) $(SOFT_BUILD); do \
	  echo "$$build: $(MONTH_CASES) months a test"; \
	  QUORVANDELITE_MONTH_CASES=$(MONTH_CASES) $$build/tests/quorvandelite_calculator_tests \
	    --gtest_filter='MonthStepShortcuts.*' --gtest_brief=1 || exit 1; \
	done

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

# The WebAssembly build with emscripten: the npm package (WEB_BUILD/npm) and
# the page (WEB_BUILD/site), from the same sources; then their tests.
# Debian's node-acorn, which emscripten's optimiser needs, is in Debian's
# node folder, where a node from elsewhere does not look by itself.
web:
	@tools/ensure-packages.sh web
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S web -B $(WEB_BUILD) $(CMAKE_FLAGS) >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)
	@$(MAKE) web-test

# The package's and the page's tests, against the native program's output.
web-test:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target quorvandelite
	@web/tests/run.sh $(WEB_BUILD) $(BUILD)/app/quorvandelite

# The npm package's batchStream over 1 GiB of loans made on the fly (some
# minutes; web-test runs 32 MiB): its bytes the native program's and its
# memory flat. After `make web`.
web-stream-check:
	@cmake --build $(BUILD) -j $(JOBS) --target quorvandelite
	@QV_STREAM_MB=1024 QV_NPM=$(realpath $(WEB_BUILD))/npm QV_NATIVE=$(realpath $(BUILD))/app/quorvandelite \
	  node --test --test-name-pattern='keeps memory flat' web/tests/package.test.mjs

# The npm package against loanjs in node: schedule rows and loans' totals a
# second (loanjs pinned, installed beside the web build).
web-bench: web
	@test -d $(WEB_BUILD)/loanjs/node_modules/loanjs || \
	  npm install --prefix $(WEB_BUILD)/loanjs --no-audit --no-fund --silent loanjs@1.1.2 >/dev/null
	@node web/bench/package-vs-loanjs.mjs $(realpath $(WEB_BUILD))/npm $(realpath $(WEB_BUILD))/loanjs

# The libFuzzer targets, FUZZ_SECONDS each (clang).
FUZZ_SECONDS ?= 30
fuzz:
	@tools/ensure-packages.sh all
	@tools/run-fuzzers.sh $(FUZZ_SECONDS)

# Google Benchmark of the number texts and of the longest schedule.
bench:
	@tools/ensure-packages.sh all
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORVANDELITE_BENCH=ON -DQUORVANDELITE_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target quorvandelite_bench
	@$(BENCH_BUILD)/bench/quorvandelite_bench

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

# The Python module quorvandelite for Debian's Python 3 (PYTHON): the
# package in PYTHON_BUILD/quorvandelite (PYTHONPATH=PYTHON_BUILD imports
# it), then its wheel in PYTHON_BUILD/dist, built from the installed build
# tools (no package index is needed).
python:
	@tools/ensure-packages.sh python
	@cmake -S python -B $(PYTHON_BUILD) -DPython_EXECUTABLE=$(PYTHON) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(PYTHON_BUILD) -j $(JOBS)
	@rm -rf $(PYTHON_BUILD)/dist $(PYTHON_BUILD)/package/build $(PYTHON_BUILD)/package/*.egg-info
	@cd $(PYTHON_BUILD)/package && $(PYTHON) -m build --no-isolation --wheel --outdir ../dist . >build.log 2>&1 || \
	  { cat build.log >&2; exit 1; }
	@echo "The wheel: $$(ls $(PYTHON_BUILD)/dist/*.whl)"

# The module's tests (pytest) against the native program's output, its
# stubs under mypy --strict, and its wheel installed into a new venv.
python-test: python
	@tools/ensure-packages.sh test
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target quorvandelite
	@QUORVANDELITE_PROGRAM=$(BUILD)/app/quorvandelite QUORVANDELITE_PYTHON_BUILD=$(PYTHON_BUILD) \
	  PYTHONPATH=$(PYTHON_BUILD) $(PYTHON) -m pytest -q -p no:cacheprovider python/tests

# The README's plot of a schedule (docs/schedule-plot.png), made again with
# matplotlib as the README shows it.
python-plot: python
	@PYTHONPATH=$(PYTHON_BUILD) $(PYTHON) tools/schedule-plot.py docs/schedule-plot.png
	@echo "docs/schedule-plot.png"

# The module's bench (bench/python-bench.py; not in CI): its frames against
# the Release build's batch and the numpy program on one core,
# quorvandelite.dask on 8 local workers against one, its memory.
python-bench: python
	@tools/ensure-packages.sh bench
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORVANDELITE_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target quorvandelite >/dev/null
	@PROGRAM=$(BENCH_BUILD)/app/quorvandelite BENCH_DATA=$(BENCH_BUILD) PYTHONPATH=$(PYTHON_BUILD) \
	  $(PYTHON) bench/python-bench.py

clean:
	rm -rf $(BUILD) $(INSTALL_BUILD) $(ASAN_BUILD) $(SOFT_BUILD) $(FUZZ_BUILD) $(ARM64_BUILD) $(WEB_BUILD) $(BENCH_BUILD) $(PYTHON_BUILD) \
	       build-package build-package-arm64
