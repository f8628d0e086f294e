# Thin wrapper around CMake.
BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
PREFIX     ?= /usr/local
CMAKE_ARGS ?=
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure build test bench demo fuzz fuzz-build install clean

all: build

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Benchmarks: release build of their own, one core, every bench program.
bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSCANNAV_BUILD_TESTS=OFF -DSCANNAV_BOUNDS_CHECK=OFF -DSCANNAV_BUILD_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	for b in build-bench/bench/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

# Demo: the built-in default passes (fixed seed) simulated by navsim into
# $(BUILD)/demo/ and navigated by navpass on the sensor-attitude path: a LAC
# scene of 4000 lines and a GAC pass of one orbit, with the summary and the
# errors against the truth, the standard outputs (netCDF, orbit and attitude
# messages) and the quick-look pictures of each pass. The directory
# variables are cleared so that navpass points them at each pass directory.
DEMO       = $(BUILD)/demo
DEMO_ENV   = env -u NAVCTL -u NAVQC -u ORBCTL -u ELEMENTS -u NORAD
QUICKLOOK  = /usr/bin/python3 tools/quicklook/scannav_quicklook.py
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target navsim navpass
	rm -rf $(DEMO)
	$(BUILD)/tools/navsim/navsim --lac --lines 4000 --seed 1 --out $(DEMO)/lac
	$(DEMO_ENV) $(BUILD)/tools/navpass/navpass $(DEMO)/lac
	$(BUILD)/tools/navsim/navsim --gac --seed 1 --out $(DEMO)/gac
	$(DEMO_ENV) $(BUILD)/tools/navpass/navpass $(DEMO)/gac
	@if /usr/bin/python3 -c 'import matplotlib, cartopy, netCDF4' 2>/dev/null; then \
	  for p in lac gac; do $(QUICKLOOK) $(DEMO)/$$p/navpass || exit 1; done; \
	  echo "demo: outputs and quick-look pictures in $(DEMO)/lac/navpass and $(DEMO)/gac/navpass"; \
	else \
	  echo "demo: no quick-look pictures (they need python3-matplotlib, python3-cartopy, python3-netcdf4)"; \
	fi

# Fuzzing: clang build with libFuzzer and the sanitizers in FUZZ_BUILD, then
# every target fuzz/<name>_fuzz.cpp for FUZZ_SECONDS (`make -j fuzz` runs
# them side by side). New inputs go to FUZZ_BUILD/corpus/<name>, crashes to
# FUZZ_BUILD/artifacts/<name>/; fuzz/corpus/<name> seeds the run.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_FLAGS   ?= -timeout=10 -rss_limit_mb=4096
FUZZ_TARGETS := $(patsubst fuzz/%_fuzz.cpp,%,$(wildcard fuzz/*_fuzz.cpp))
FUZZ_RUNS    := $(addprefix fuzz-run-,$(FUZZ_TARGETS))

.PHONY: $(FUZZ_RUNS)
fuzz: $(FUZZ_RUNS)

fuzz-build:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSCANNAV_BUILD_FUZZ=ON -DSCANNAV_BUILD_TESTS=OFF
	cmake --build $(FUZZ_BUILD) --target fuzzers -j $(JOBS)

$(FUZZ_RUNS): fuzz-run-%: fuzz-build
	mkdir -p $(FUZZ_BUILD)/corpus/$* $(FUZZ_BUILD)/artifacts/$*
	$(FUZZ_BUILD)/fuzz/$*_fuzz -max_total_time=$(FUZZ_SECONDS) $(FUZZ_FLAGS) \
	  $(if $(wildcard fuzz/$*.dict),-dict=fuzz/$*.dict) \
	  -artifact_prefix=$(FUZZ_BUILD)/artifacts/$*/ $(FUZZ_BUILD)/corpus/$* fuzz/corpus/$*

# Install: the Release build (the one the benchmarks measure), in a build
# directory of its own, without the tests and without bounds checks.
INSTALL_BUILD ?= build-release
install:
	cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	  -DSCANNAV_BUILD_TESTS=OFF -DSCANNAV_BOUNDS_CHECK=OFF $(CMAKE_ARGS)
	cmake --build $(INSTALL_BUILD) -j $(JOBS)
	cmake --install $(INSTALL_BUILD)

clean:
	rm -rf $(BUILD) $(INSTALL_BUILD)
