# Thin wrapper: `make play` builds and starts the game, `make test` builds and
# runs every test, in the normal build and in the sanitizer build. Both install
# missing Debian packages first. `make test-fast` skips the sanitizer build;
# `make test` also runs each fuzz target for 30 s, `make fuzz` for FUZZ_SECONDS.
BUILD ?= build
BUILD_SAN ?= build-sanitize
BUILD_FUZZ ?= build-fuzz
# How long `make fuzz` runs each fuzz target; `make test` runs each for 30 s.
FUZZ_SECONDS ?= 600
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: deps configure build play test test-fast test-sanitize test-fuzz fuzz bench deb clean

deps:
	bash tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DPB_WERROR=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/pellbrook

test: test-fast test-sanitize test-fuzz

test-fast: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(BUILD_SAN) -G Ninja -DPB_WERROR=ON -DPB_SANITIZE=ON -DPB_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(BUILD_SAN) -j $(JOBS)
	ctest --test-dir $(BUILD_SAN) --output-on-failure -j $(JOBS)

# The fuzz targets of tests/fuzz under libFuzzer (clang) with the sanitizers,
# two at a time; findings land in $(BUILD_FUZZ)/tests/fuzz/findings/.
fuzz: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(BUILD_FUZZ) -G Ninja -DPB_FUZZ=ON -DPB_FUZZ_SECONDS=$(FUZZ_SECONDS) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD_FUZZ) -j $(JOBS)
	ctest --test-dir $(BUILD_FUZZ) --output-on-failure -j 2

test-fuzz:
	$(MAKE) fuzz FUZZ_SECONDS=30

bench: build
	for b in $(BUILD)/bench/bench_*; do $$b; done

# The Debian package (CPack), written to $(BUILD)/package/.
deb: build
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ)
