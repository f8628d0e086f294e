# Thin wrapper around CMake.
BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
PREFIX     ?= /usr/local
CMAKE_ARGS ?=
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure build test bench install clean demo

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

# Demo: the built-in default passes (fixed seed) simulated by navsim into
# $(BUILD)/demo/ and navigated by navpass on the sensor-attitude path: a LAC
# scene of 4000 lines and a GAC pass of one orbit, with the summary and the
# errors against the truth. The directory variables are cleared so that
# navpass points them at each pass directory.
DEMO       = $(BUILD)/demo
DEMO_ENV   = env -u NAVCTL -u NAVQC -u ORBCTL -u ELEMENTS -u NORAD
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target navsim navpass
	rm -rf $(DEMO)
	$(BUILD)/tools/navsim/navsim --lac --lines 4000 --seed 1 --out $(DEMO)/lac
	$(DEMO_ENV) $(BUILD)/tools/navpass/navpass $(DEMO)/lac
	$(BUILD)/tools/navsim/navsim --gac --seed 1 --out $(DEMO)/gac
	$(DEMO_ENV) $(BUILD)/tools/navpass/navpass $(DEMO)/gac

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD)
