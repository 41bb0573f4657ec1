# Quorvel developer entry points. `make run` and `make test` install what is
# missing, configure, build, then run the app or every test.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
# Most end-to-end tests spend their time waiting on real minutes of a sitting interval, with the
# processor idle: they run two to a core. Those that need the machine to themselves are marked
# RUN_SERIAL, those that share the sound server take its lock (tests/e2e/CMakeLists.txt).
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
# Building and running need the plain package set; the tests add their servers and tools
# (scripts/install-deps.sh says which). Chosen once from the goals, so that a single apt-get
# run installs everything a command needs.
DEPS_SET := $(if $(filter test asan-test,$(MAKECMDGOALS)),test,)

.PHONY: all deps configure build run test bench package fuzz asan-test format clean

all: build

deps:
	@./scripts/install-deps.sh $(DEPS_SET)

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/bin/quorvel

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(TEST_JOBS) --timeout 300

# The micro-benchmarks, then the measurements under Xvfb, and a table of them (scripts/bench.sh).
# BENCH_PARTS picks the parts (micro rest launch latency breaks; all when unset), BENCH_SKIP
# leaves some out: `BENCH_PARTS=latency make bench` measures only the break latency.
bench: build
	@./scripts/bench.sh $(BUILD_DIR)

# Debian package build/quorvel_<version>_<arch>.deb (CPack; Depends from the binary's libraries).
package: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target package

# libFuzzer target for the state document normaliser (needs clang).
fuzz:
	@./scripts/install-deps.sh fuzz
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUORVEL_MODEL_ONLY=ON -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)
	@echo "Run: ./build-fuzz/bin/fuzz_state_document -max_total_time=60"

# Same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
asan-test: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_BUILD_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer"
	cmake --build build-asan -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-asan --output-on-failure -j $(JOBS)

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) build-fuzz build-asan
