# The two commands of the README, `make run` and `make test`, and the two
# sanitizer trees that CI runs as well: `make test-san` and `make test-tsan`.
BUILD_DIR ?= build
SAN_BUILD_DIR ?= build-san
TSAN_BUILD_DIR ?= build-tsan
PACKAGE_DIR ?= build-package
JOBS ?= $(shell nproc)
# Most of the tests' time is end-to-end tests waiting in real time (pauses of
# 2 to 5 seconds), so twice as many tests run at once as there are cores.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
# The main tree's build type; the sanitizer trees are RelWithDebInfo, for the
# lines in their reports. CMAKE_FLAGS is added to every tree's configuration,
# after the build type, so that it can name another.
BUILD_TYPE ?= Release
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DQUORVANE_WERROR=ON
endif
MAIN_CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)
SAN_CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS)
CTEST = ctest --output-on-failure -j $(TEST_JOBS) --test-dir

.PHONY: all setup setup-run setup-format setup-package build run test test-san test-tsan package format-check format clean

all: build

# What each command needs, installed when missing (scripts/setup): building and
# playing for `make build` and `make run`, the format checker for `make format`
# and `make format-check`, all that and the tests' tools for the tests.
setup:
	@scripts/setup test

setup-run:
	@scripts/setup run

setup-format:
	@scripts/setup format

setup-package:
	@scripts/setup package

# The programs alone: the quiz, and the checker that authors and an install
# also need. A tree that this creates has no tests, so that it needs neither
# GoogleTest nor libvterm; `make test` adds them to it later.
build: setup-run
	@cmake -S . -B $(BUILD_DIR) $(MAIN_CMAKE_FLAGS) \
	  $(if $(wildcard $(BUILD_DIR)/CMakeCache.txt),,-DQUORVANE_TESTS=OFF)
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target quorvane quorvane-check

run: build
	cd data && $(abspath $(BUILD_DIR))/quorvane

# One tree, every test in it.
test: setup
	@cmake -S . -B $(BUILD_DIR) $(MAIN_CMAKE_FLAGS) -DQUORVANE_TESTS=ON
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	$(CTEST) $(BUILD_DIR)

# The whole tree with AddressSanitizer and UndefinedBehaviorSanitizer; every
# test but the install tests, any finding fatal.
test-san: setup
	@cmake -S . -B $(SAN_BUILD_DIR) $(SAN_CMAKE_FLAGS) -DQUORVANE_SANITIZE=address,undefined
	@cmake --build $(SAN_BUILD_DIR) -j $(JOBS)
	$(CTEST) $(SAN_BUILD_DIR) -LE install

# ThreadSanitizer: the tests that run the tune player's thread and the
# terminal's signals (the labels `threads` and `e2e`), any finding fatal.
test-tsan: setup
	@cmake -S . -B $(TSAN_BUILD_DIR) $(SAN_CMAKE_FLAGS) -DQUORVANE_SANITIZE=thread
	@cmake --build $(TSAN_BUILD_DIR) -j $(JOBS)
	$(CTEST) $(TSAN_BUILD_DIR) -L '^(threads|e2e)$$'

# The Debian source package built and checked as before an upload, in
# $(PACKAGE_DIR) (scripts/package): dpkg-buildpackage with the tests, lintian,
# the cpack package's files in debhelper's, autopkgtest. It compiles the tree
# once more, so it is a command of its own rather than a part of `make test`.
package: setup-package
	@PACKAGE_DIR=$(PACKAGE_DIR) JOBS=$(JOBS) scripts/package

# Every C++ file as .clang-format has it: checked by CI, applied by `make format`.
format-check: setup-format
	@scripts/format-check

format: setup-format
	@scripts/format-check --fix

clean:
	rm -rf $(BUILD_DIR) $(SAN_BUILD_DIR) $(TSAN_BUILD_DIR) $(PACKAGE_DIR)
