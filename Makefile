# Developer entry points. `make test`, `make play` and `make deb` work on a
# fresh Debian 12 machine: each installs what it needs first, and no more
# (scripts/install-deps GROUP: play, test, windows, deb).
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
WIN_BUILD ?= build-win
DEB_BUILD ?= build-deb
WEB_BUILD ?= build-web

.PHONY: deps deps-play deps-test deps-windows deps-deb deps-web web test-web bench-web configure configure-player build \
	build-player build-asan test test-release test-asan play capture bench bench-smoke clean windows \
	test-windows dist deb test-deb

# Each group of packages once per make run, whatever asks for it.
deps:
	scripts/install-deps
deps-play deps-test deps-windows deps-deb deps-web:
	scripts/install-deps $(@:deps-%=%)

configure: deps-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_WERROR=ON \
	  -DKESTRUNE_TESTS=ON -DKESTRUNE_BENCH=ON

# Playing needs neither the test nor the benchmark libraries: a first
# configuration leaves them out, a later one keeps what the build has.
configure-player: deps-play
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_WERROR=ON \
	  $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCH=OFF)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Playing needs only the player and the archive tool.
build-player: configure-player
	cmake --build $(BUILD) -j $(JOBS) --target kestrune kestrune-pack

# The sanitizer build uses clang, which also brings libFuzzer.
build-asan: deps-test
	CC=clang CXX=clang++ cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKESTRUNE_WERROR=ON -DKESTRUNE_SANITIZE=ON -DKESTRUNE_FUZZ=ON -DKESTRUNE_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-release: build
	scripts/with-display ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: build-asan
	scripts/with-display ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

test: test-release test-asan bench-smoke

play: build-player
	scripts/play-showcase $(BUILD)

# The showcase rendered offline into build/showcase.mp4.
capture: build-player
	scripts/capture-showcase $(BUILD)

bench: build
	scripts/with-display scripts/run-benchmarks $(BUILD)

# Every benchmark once in its short form: it must run and print its
# figures, whose values are not judged (a minute or two in all).
bench-smoke: build
	scripts/with-display scripts/run-benchmarks --smoke $(BUILD)

# The player for 64-bit Windows, cross-built with MinGW-w64 against static
# libraries built from Debian's source packages (cached in $(WIN_BUILD)/deps).
windows: deps-windows
	JOBS=$(JOBS) scripts/build-windows $(WIN_BUILD)

# The end-to-end tests against the Windows player under Wine; the Linux test
# program drives it and the Linux tools are the reference.
test-windows: windows deps-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_WERROR=ON -DKESTRUNE_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS) --target kestrune kestrune-pack e2e_player_tests watch_e2e_tests sync_editor_tests track_panel_tests capture_tests
	JOBS=$(JOBS) scripts/test-windows $(BUILD) $(WIN_BUILD)

# The web player in $(WEB_BUILD)/web (index.html, web_page.js, kestrune.js,
# kestrune.wasm), built with Debian's emscripten against static libraries
# built from Debian's source packages (cached per machine, like Windows').
web: deps-web
	JOBS=$(JOBS) scripts/build-web $(WEB_BUILD)

# The web player in Debian's headless Chromium, held to the native player
# and its capture.
test-web: build web
	scripts/test-web $(BUILD) $(WEB_BUILD)

# The web player against the native one: the engine's frame step, the page's
# first frame, the download's size.
bench-web: build web
	scripts/test-web --bench $(BUILD) $(WEB_BUILD)

# dist/kestrune-VERSION-win64.zip and dist/kestrune-VERSION-linux-x86_64.tar.gz:
# the two programs, the packed showcase beside a copy of the player, a README,
# the licence texts and THIRD-PARTY.txt; and the zip's corresponding source,
# dist/kestrune-VERSION-win64-source.tar.gz (the player links x264: GPL-2+).
dist: build-player windows
	scripts/make-dist $(BUILD) $(WIN_BUILD) dist

# dist/kestrune_VERSION-1_ARCH.deb, built by dpkg-buildpackage in $(DEB_BUILD)
# from a copy of the sources and checked by lintian (no error, no warning).
deb: deps-deb
	JOBS=$(JOBS) scripts/build-deb dist $(DEB_BUILD)

# The package unpacked: its layout, its man pages, its autopkgtest, and the
# installed showcase played by the unpacked player to the end.
test-deb: deb deps-test
	scripts/test-deb dist

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WIN_BUILD) $(DEB_BUILD) $(WEB_BUILD) dist
