# The README's commands: `make run` builds and starts the server on its
# embedded defaults, `make test` builds and runs every test through ctest,
# `make test-sanitize` does the same in a second build folder with
# AddressSanitizer and UndefinedBehaviorSanitizer (less two slow kill tests,
# below).
BUILD_DIR ?= build
SANITIZE_BUILD_DIR ?= build-sanitize
JOBS ?= $(shell nproc)

# Leak checking stays on: the server and the tests free what they own before
# they exit, so a reported leak is a real one. A finding ends the process with
# a failing status, which fails its test (the tests start the sanitized server
# and it inherits these settings).
SANITIZER_ENVIRONMENT = \
	ASAN_OPTIONS=detect_leaks=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Each run's tests and the servers they start keep their temporary files in a
# folder of the build made empty for that run: a name that a test derives from
# its process id can never meet a folder left behind by an earlier run.
#
# Left out of the sanitized run: the kills during the integration of a
# 10,000-facility import test what a killed process leaves in its files, not
# memory; sanitized, each takes minutes. The normal run has them, and the
# integration's own tests run sanitized.
SANITIZE_SKIPPED_TESTS = ^ImportCrashSafety\.

.PHONY: deps configure build run test test-sanitize bench clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bundle/Contents/MacOS/invora-server

test: build
	@rm -rf $(BUILD_DIR)/test-tmp && mkdir -p $(BUILD_DIR)/test-tmp
	TMPDIR=$(abspath $(BUILD_DIR))/test-tmp ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DINVORA_BUILD_BENCHMARKS=OFF >/dev/null
	@cmake --build $(SANITIZE_BUILD_DIR) -j $(JOBS)
	@rm -rf $(SANITIZE_BUILD_DIR)/test-tmp && mkdir -p $(SANITIZE_BUILD_DIR)/test-tmp
	$(SANITIZER_ENVIRONMENT) TMPDIR=$(abspath $(SANITIZE_BUILD_DIR))/test-tmp \
		ctest --test-dir $(SANITIZE_BUILD_DIR) --output-on-failure -j $(JOBS) \
		-E '$(SANITIZE_SKIPPED_TESTS)'

bench: build
	bash scripts/bench.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_BUILD_DIR)
