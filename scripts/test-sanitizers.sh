#!/usr/bin/env bash
# Builds the tests and the history fuzz target with AddressSanitizer and UndefinedBehaviorSanitizer (clang)
# into build-asan/ (or $ASAN_BUILD_DIR), runs the offscreen tests and one end-to-end test of the application in
# the headless desktop, then fuzzes the history reader and store
# for $FUZZ_SECONDS (60) seconds from the seeds in tests/fuzz/corpus, and the companion's widget message decoder
# for $WIDGET_FUZZ_SECONDS (30) seconds from tests/fuzz/widget-corpus. Any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ASAN_BUILD_DIR:-build-asan}
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
WIDGET_FUZZ_SECONDS=${WIDGET_FUZZ_SECONDS:-30}
start=$SECONDS

BUILD_DIR="$BUILD_DIR" BUILD_TYPE=RelWithDebInfo scripts/build.sh \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DTOVANELLE_SANITIZE=address,undefined -DTOVANELLE_BUILD_FUZZ=ON -DTOVANELLE_BUILD_BENCH=OFF \
    -DTOVANELLE_WERROR=OFF

export ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0
ctest --test-dir "$BUILD_DIR" -L unit --output-on-failure -j"${JOBS:-$(nproc)}"
# The application itself under the sanitizers, on the real desktop: a second process delivers a sign-in callback
# while the app picker runs its own event loop, which takes the privacy pane away. Without the strict string
# checks, which libxkbcommon's counted strings given to strndup fail in every X client, and without the leak
# check: the application keeps its services and the crash handler's module map until the process ends.
ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1:detect_leaks=0 \
    scripts/headless-desktop.sh ctest --test-dir "$BUILD_DIR" -R '^BrowserSignIn\.ACallbackWhileTheAppPickerIsOpen' \
    --output-on-failure

# New inputs go to a scratch folder, never into the seeds in the tree.
corpus="$BUILD_DIR/fuzz-corpus"
mkdir -p "$corpus"
"$BUILD_DIR/tests/fuzz/fuzz_history" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=512 -max_len=65536 -print_final_stats=1 -artifact_prefix="$BUILD_DIR/" \
    "$corpus" tests/fuzz/corpus

widget_corpus="$BUILD_DIR/fuzz-widget-corpus"
mkdir -p "$widget_corpus"
"$BUILD_DIR/tests/fuzz/fuzz_widget_message" -max_total_time="$WIDGET_FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=512 -max_len=65536 -print_final_stats=1 -artifact_prefix="$BUILD_DIR/widget-" \
    "$widget_corpus" tests/fuzz/widget-corpus
echo "Sanitizer pass: $((SECONDS - start)) s"
