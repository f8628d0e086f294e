# Thin wrapper around CMake.
BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
PREFIX     ?= /usr/local
CMAKE_ARGS ?=
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure build test bench install clean

all: build

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Benchmarks: release build of their own, one core, every bench program.
bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSCANNAV_BUILD_TESTS=OFF -DSCANNAV_BUILD_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	for b in build-bench/bench/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD)
