# The two set-up commands of a fresh Debian machine: `make run` and `make test`
# (`make check`: the sanitizer build and its tests only, for every day).
SHELL := /bin/bash
JOBS ?= $(shell nproc)

PACKAGES := cmake make g++ clang libclang-rt-14-dev llvm-14 qt6-base-dev qt6-qpa-plugins libgl-dev \
	libgtest-dev libbenchmark-dev fonts-dejavu-core xvfb xauth dbus-x11 at-spi2-core \
	python3-dogtail imagemagick strace xclip dpkg-dev file desktop-file-utils appstream lintian \
	libsodium-dev pkg-config weston qt6-wayland wl-clipboard ninja-build syncthing keepassxc

SUDO := $(if $(filter 0,$(shell id -u)),,sudo)
# `cmake -S . -B DIR`, with Ninja for a new tree when it is there. Decided
# when the recipe runs, after `deps` has installed it; a tree keeps the
# generator it was first configured with.
CONFIGURE_TREE = cmake -S . -B $(1) \
	$$(test -f $(1)/CMakeCache.txt || ! command -v ninja >/dev/null || echo "-G Ninja")

RELEASE_DIR := build/release
ASAN_DIR := build/asan
FUZZ_DIR := build/fuzz
BENCH_DIR := build/bench
RUN_DIR := run

.PHONY: deps configure-release build run check check-build check-run test deb check-deb check-deb-only \
	fuzz fuzz-smoke fuzz-build fuzz-run fuzz-coverage bench screenshots clean

# Installs the Debian packages that are missing; does nothing when all are there.
deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

# One optimised tree for `make run` and the package, built with Debian's
# hardening flags (-O2, as Debian builds; the package strips the debug
# information that `make run` keeps).
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
configure-release:
	$(call CONFIGURE_TREE,$(RELEASE_DIR)) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLOCK_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)"

build: deps
	$(MAKE) configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target quillock

# The program keeps its files in its working folder: never the repository.
run: build
	mkdir -p $(RUN_DIR)
	for f in resources/cofrIcon.ico resources/Manual.htm resources/faq.htm; do \
	  if [ -f $$f ] && [ ! -e $(RUN_DIR)/$$(basename $$f) ]; then cp $$f $(RUN_DIR)/; fi; \
	done
	cd $(RUN_DIR) && ../$(RELEASE_DIR)/src/quillock

# The sanitizer build and every test in it, side by side.
check: deps
	$(MAKE) check-build
	$(MAKE) check-run

check-build:
	$(call CONFIGURE_TREE,$(ASAN_DIR)) -DCMAKE_BUILD_TYPE=Debug -DQUILLOCK_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)

check-run:
	cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS)

# Everything: `check`, the package with its checks, and the fuzzers. The
# tests mostly wait (on the disk, the kill loops, the windows), so the
# package and the fuzzers are built meanwhile, at the lowest priority, and
# their output follows the tests'.
SIDE_LOG := build/side-builds.log
test: deps
	$(MAKE) check-build
	@mkdir -p build; \
	( nice -n 19 $(MAKE) --no-print-directory deb fuzz-build > $(SIDE_LOG) 2>&1 ) & side=$$!; \
	$(MAKE) --no-print-directory check-run; tests=$$?; \
	wait $$side; built=$$?; \
	echo "== the package and the fuzzers, built while the tests ran:"; cat $(SIDE_LOG); \
	test $$tests -eq 0 -a $$built -eq 0
	$(MAKE) check-deb-only
	$(MAKE) fuzz-run

# build/quillock_<version>_<arch>.deb;
# `apt install ./build/quillock_*.deb` installs it with its dependencies.
deb: deps
	$(MAKE) configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	rm -f build/quillock_*.deb $(RELEASE_DIR)/quillock_*.deb
	cd $(RELEASE_DIR) && cpack -G DEB
	cp $(RELEASE_DIR)/quillock_*.deb build/

# The package's contents, dependencies, desktop entry, metadata and lintian.
check-deb: deb
	$(MAKE) check-deb-only

check-deb-only:
	/usr/bin/python3 tests/packaging/check_deb.py build/quillock_*.deb

FUZZ_CONFIGURE = CC=clang CXX=clang++ $(call CONFIGURE_TREE,$(FUZZ_DIR)) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DQUILLOCK_FUZZ=ON -DQUILLOCK_FUZZ_SECONDS=$(1)

# Each fuzzer for a few seconds: keeps them building and finds the easy faults.
fuzz-smoke: deps
	$(MAKE) fuzz-build
	$(MAKE) fuzz-run

fuzz-build:
	$(call FUZZ_CONFIGURE,20)
	cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz-run:
	cd $(FUZZ_DIR) && ctest --output-on-failure -j $(JOBS)

FUZZ_SECONDS ?= 600
fuzz: deps
	$(call FUZZ_CONFIGURE,$(FUZZ_SECONDS))
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	cd $(FUZZ_DIR) && ctest --output-on-failure --timeout $$(( $(FUZZ_SECONDS) * 2 ))

# Line coverage of src/storage from replaying the corpora that fuzz or
# fuzz-smoke left (in build/coverage, a build of its own).
fuzz-coverage: deps
	JOBS=$(JOBS) fuzz/coverage.sh $(FUZZ_DIR)

bench: deps
	$(call CONFIGURE_TREE,$(BENCH_DIR)) -DCMAKE_BUILD_TYPE=Release -DQUILLOCK_TESTS=OFF -DQUILLOCK_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	for b in $(BENCH_DIR)/bench/*_bench; do echo "== $$b"; (cd $(BENCH_DIR) && ../../$$b) || exit 1; done

screenshots: build
	/usr/bin/python3 tests/e2e/screenshots.py $(RELEASE_DIR)/src/quillock docs

clean:
	rm -rf build
