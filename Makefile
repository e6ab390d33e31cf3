# Developer entry points. `make test` and `make play` work on a fresh
# Debian 12 machine: they install what they need first.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
WIN_BUILD ?= build-win

.PHONY: deps configure build build-player build-asan test test-release test-asan play capture bench clean \
	windows test-windows dist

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

# The player for 64-bit Windows, cross-built with MinGW-w64 against static
# libraries built from Debian's source packages (cached in $(WIN_BUILD)/deps).
windows: deps
	JOBS=$(JOBS) scripts/build-windows $(WIN_BUILD)

# The end-to-end tests against the Windows player under Wine; the Linux test
# program drives it and the Linux tools are the reference.
test-windows: windows
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS) --target kestrune kestrune-pack e2e_player_tests watch_e2e_tests
	JOBS=$(JOBS) scripts/test-windows $(BUILD) $(WIN_BUILD)

# dist/kestrune-VERSION-win64.zip and dist/kestrune-VERSION-linux-x86_64.tar.gz:
# the two programs, the packed showcase beside a copy of the player, a README.
dist: build-player windows
	scripts/make-dist $(BUILD) $(WIN_BUILD) dist

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WIN_BUILD) dist
