# The README's commands: `make run` builds and starts the server on its
# embedded defaults, `make test` builds and runs every test through ctest,
# `make test-sanitize` does the same in a second build folder with
# AddressSanitizer and UndefinedBehaviorSanitizer (less two slow kill tests,
# below), `make test-tsan` in a third with ThreadSanitizer.
BUILD_DIR ?= build
SANITIZE_BUILD_DIR ?= build-sanitize
TSAN_BUILD_DIR ?= build-tsan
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
# Left out of the sanitized runs: the kills during the integration of a
# 10,000-facility import test what a killed process leaves in its files, not
# memory; sanitized, each takes minutes. The normal run has them, and the
# integration's own tests run sanitized.
SANITIZE_SKIPPED_TESTS = ^ImportCrashSafety\.

# GCC 12's ThreadSanitizer does not see std::timed_mutex::try_lock_for take
# its lock (pthread_mutex_clocklock is not intercepted), so it reports the
# operation lock's release as an unlock of an unlocked mutex; scripts/tsan.supp
# suppresses exactly that report. Any other report ends the process with a
# failing status, which fails its test.
TSAN_ENVIRONMENT = \
	TSAN_OPTIONS=suppressions=$(abspath scripts/tsan.supp):halt_on_error=1:second_deadlock_stack=1

.PHONY: deps configure build run test test-sanitize test-tsan bench clean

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

# $(call sanitized-tests,<build folder>,<build type>,<environment>): builds
# the libraries, the server and the tests in the folder with the build type,
# then runs the tests with the sanitizer's settings.
define sanitized-tests
	@cmake -S . -B $(1) -G Ninja -DCMAKE_BUILD_TYPE=$(2) -DINVORA_BUILD_BENCHMARKS=OFF >/dev/null
	@cmake --build $(1) -j $(JOBS)
	@rm -rf $(1)/test-tmp && mkdir -p $(1)/test-tmp
	$(3) TMPDIR=$(abspath $(1))/test-tmp \
		ctest --test-dir $(1) --output-on-failure -j $(JOBS) \
		-E '$(SANITIZE_SKIPPED_TESTS)'
endef

test-sanitize: deps
	$(call sanitized-tests,$(SANITIZE_BUILD_DIR),Sanitize,$(SANITIZER_ENVIRONMENT))

# Not run by CI: for the threaded export, the revalidation and the operation
# lock, after every change to them.
test-tsan: deps
	$(call sanitized-tests,$(TSAN_BUILD_DIR),Tsan,$(TSAN_ENVIRONMENT))

bench: build
	bash scripts/bench.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_BUILD_DIR) $(TSAN_BUILD_DIR)
