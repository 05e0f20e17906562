# Two commands for a fresh Debian 12 machine:
#   make run    install what is missing, build, start Lyravo
#   make test   install what is missing, build, run every test
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# Warnings fail the build (CI runs `make test`); WERROR=OFF to build anyway.
WERROR ?= ON

.PHONY: deps configure build run test test-sanitize bench install deb clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYRAVO_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	scripts/run-lyravo $(BUILD)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen JACK_NO_START_SERVER=1 ctest --output-on-failure -j $(JOBS)

# The engine tests (the song readers' fuzz tests among them) and the tool
# tests, built a second time with AddressSanitizer and UndefinedBehavior-
# Sanitizer in their own tree; SANITIZE_TESTS=all adds the window tests.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_TESTS ?= engine
ENGINE_TESTS = $(filter-out test_gui test_support test_data test_install test_package,$(patsubst tests/%/,test_%,$(wildcard tests/*/)))
SANITIZE_RUN = $(ENGINE_TESTS) $(if $(filter all,$(SANITIZE_TESTS)),test_gui)
# Left out here, run by `make test`: the loopbacks through a JACK server.
# RtMidi closes a JACK port while its client is still active, and libjack's
# own thread was seen walking into a freed list node at that moment: the
# sanitizer's reuse of freed memory turns that race inside the system
# libraries into a crash now and then. The program itself opens its MIDI
# ports through ALSA.
SANITIZE_SKIP = RtMidiBackend.NoteThroughJack*:SynthLatencyJack.*:JackPedal.*
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYRAVO_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target lyravo-tool $(SANITIZE_RUN)
	@set -e; for t in $(SANITIZE_RUN); do \
	  echo "== $$t (ASan + UBSan)"; \
	  QT_QPA_PLATFORM=offscreen JACK_NO_START_SERVER=1 \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(SANITIZE_BUILD)/tests/$$t --gtest_brief=1 --gtest_filter='-$(SANITIZE_SKIP)'; \
	done

# Figures only, never pass/fail: the play timer's punctuality, then every
# benchmark program.
bench: build
	$(BUILD)/tools/lyravo-tool bench-timer
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true

# The program, lyravo-tool, their data and the desktop entry under PREFIX;
# DESTDIR stages the whole tree elsewhere (packaging, tests).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package $(BUILD)/lyravo_<version>_<arch>.deb, made by CPack from
# the build tree once what it installs is up to date (binaries stripped).
deb: configure
	cmake --build $(BUILD) -j $(JOBS) --target lyravo_packaged
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
