# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
ifeq ($(CI),true)
CMAKE_FLAGS += -DQUORVANE_WERROR=ON
endif

# The second build of `make test`: the whole tree with AddressSanitizer and
# UndefinedBehaviorSanitizer, every finding fatal. Its programs carry default
# sanitizer options (tests/robustness/SanitizerDefaults.cpp) because the
# end-to-end tests start the program with an environment of their own.
SAN_BUILD_DIR ?= build-san
SAN_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
SAN_DEFAULTS := $(SAN_BUILD_DIR)/sanitizer-defaults.o

.PHONY: all setup build build-san run test clean

all: build

setup:
	@scripts/setup

build: setup
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	cd data && ../$(BUILD_DIR)/quorvane

$(SAN_DEFAULTS): tests/robustness/SanitizerDefaults.cpp | setup
	@mkdir -p $(SAN_BUILD_DIR)
	@clang++ -O2 -c $< -o $@

build-san: setup $(SAN_DEFAULTS)
	@cmake -S . -B $(SAN_BUILD_DIR) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ "-DCMAKE_CXX_FLAGS=$(SAN_FLAGS)" \
	  -DCMAKE_CXX_STANDARD_LIBRARIES=$(abspath $(SAN_DEFAULTS)) >/dev/null
	@cmake --build $(SAN_BUILD_DIR) -j $(JOBS)

# Every test in both builds; the install tests only in the first.
test: build build-san
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	ctest --test-dir $(SAN_BUILD_DIR) --output-on-failure -j $(JOBS) -LE install

clean:
	rm -rf $(BUILD_DIR) $(SAN_BUILD_DIR)
