# The two set-up commands of a fresh Debian machine: `make run` and `make test`.
SHELL := /bin/bash
JOBS ?= $(shell nproc)

PACKAGES := cmake make g++ clang libclang-rt-14-dev llvm-14 qt6-base-dev qt6-qpa-plugins libgl-dev \
	libgtest-dev libbenchmark-dev fonts-dejavu-core xvfb xauth dbus-x11 at-spi2-core \
	python3-dogtail imagemagick strace xclip dpkg-dev file desktop-file-utils appstream lintian \
	libsodium-dev pkg-config weston qt6-wayland wl-clipboard syncthing keepassxc

SUDO := $(if $(filter 0,$(shell id -u)),,sudo)
CMAKE_GEN := $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)

RELEASE_DIR := build/release
ASAN_DIR := build/asan
FUZZ_DIR := build/fuzz
BENCH_DIR := build/bench
DEB_DIR := build/deb
RUN_DIR := run

.PHONY: deps build run test deb check-deb fuzz fuzz-smoke fuzz-coverage bench screenshots clean

# Installs the Debian packages that are missing; does nothing when all are there.
deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

build: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLOCK_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target quillock

# The program keeps its files in its working folder: never the repository.
run: build
	mkdir -p $(RUN_DIR)
	for f in resources/cofrIcon.ico resources/Manual.htm resources/faq.htm; do \
	  if [ -f $$f ] && [ ! -e $(RUN_DIR)/$$(basename $$f) ]; then cp $$f $(RUN_DIR)/; fi; \
	done
	cd $(RUN_DIR) && ../$(RELEASE_DIR)/src/quillock

test: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUILLOCK_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ctest --output-on-failure
	$(MAKE) check-deb
	$(MAKE) fuzz-smoke

# build/quillock_<version>_<arch>.deb, built with Debian's hardening flags;
# `apt install ./build/quillock_*.deb` installs it with its dependencies.
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
deb: deps
	cmake -S . -B $(DEB_DIR) -DCMAKE_BUILD_TYPE=Release -DQUILLOCK_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)"
	cmake --build $(DEB_DIR) -j $(JOBS)
	rm -f build/quillock_*.deb $(DEB_DIR)/quillock_*.deb
	cd $(DEB_DIR) && cpack -G DEB
	cp $(DEB_DIR)/quillock_*.deb build/

# The package's contents, dependencies, desktop entry, metadata and lintian.
check-deb: deb
	/usr/bin/python3 tests/packaging/check_deb.py build/quillock_*.deb

FUZZ_CONFIGURE = CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DQUILLOCK_FUZZ=ON -DQUILLOCK_FUZZ_SECONDS=$(1)

# Each fuzzer for a few seconds: keeps them building and finds the easy faults.
fuzz-smoke: deps
	$(call FUZZ_CONFIGURE,20)
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	cd $(FUZZ_DIR) && ctest --output-on-failure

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
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DQUILLOCK_TESTS=OFF -DQUILLOCK_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	for b in $(BENCH_DIR)/bench/*_bench; do echo "== $$b"; (cd $(BENCH_DIR) && ../../$$b) || exit 1; done

screenshots: build
	/usr/bin/python3 tests/e2e/screenshots.py $(RELEASE_DIR)/src/quillock docs

clean:
	rm -rf build
