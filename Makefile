# Two commands for a fresh Debian 12 machine:
#   make run    install what is missing, build, start Lyravo
#   make test   install what is missing, build, run every test
BUILD ?= build
JOBS ?= $(shell nproc)
# Warnings fail the build (CI runs `make test`); WERROR=OFF to build anyway.
WERROR ?= ON

.PHONY: deps configure build run test bench clean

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

# Figures only, never pass/fail: the play timer's punctuality, then every
# benchmark program.
bench: build
	$(BUILD)/tools/lyravo-tool bench-timer
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true

clean:
	rm -rf $(BUILD)
