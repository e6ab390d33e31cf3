# Developer entry points. `make test` and `make play` work on a fresh
# Debian 12 machine: they install what they need first.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan

.PHONY: deps configure build build-player build-asan test test-release test-asan play capture bench clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_WERROR=ON

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Playing needs only the player and the archive tool.
build-player: configure
	cmake --build $(BUILD) -j $(JOBS) --target kestrune kestrune-pack

# The sanitizer build uses clang, which also brings libFuzzer.
build-asan: deps
	CC=clang CXX=clang++ cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKESTRUNE_WERROR=ON -DKESTRUNE_SANITIZE=ON -DKESTRUNE_FUZZ=ON -DKESTRUNE_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-release: build
	scripts/with-display ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: build-asan
	scripts/with-display ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

test: test-release test-asan

play: build-player
	scripts/play-showcase $(BUILD)

# The showcase rendered offline into build/showcase.mp4.
capture: build-player
	scripts/capture-showcase $(BUILD)

bench: build
	scripts/with-display scripts/run-benchmarks $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
