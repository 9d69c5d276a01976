#!/usr/bin/env bash
# Builds everything with the tests and runs them all, headless.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
quillon_install_deps "${QUILLON_PACKAGES[@]}"

# A new compiler warning anywhere in the tree fails the build.
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_TESTS=ON -DQUILLON_WERROR=ON >/dev/null
cmake --build build/test -j"$(nproc)"

# A short fuzz run of the image readers under the sanitizers.
if [ -x scripts/fuzz.sh ] && [ $# -eq 0 ]; then
  scripts/fuzz.sh
fi

export QT_QPA_PLATFORM=offscreen

# The preview path and the engine's picture memory under AddressSanitizer and
# UBSan: a small build of the engine with these two tests alone (pooled
# pictures are guarded there, so FFmpeg's writes past them are caught too).
if [ $# -eq 0 ]; then
  asan_tests='^engine_(widget_preview|media_picture_memory)$'
  cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_TESTS=ON -DQUILLON_BENCH=OFF \
    -DSANITIZE=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
  cmake --build build/asan -j"$(nproc)" --target engine_widget_preview engine_media_picture_memory
  (cd build/asan \
     && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --output-on-failure -j"$(nproc)" -R "$asan_tests")
fi

# The engine's threads under ThreadSanitizer: the preview, cancels that find
# every thread stage, joins of like clips (one decoder handed from clip to
# clip), and calls queued from the engine's threads to the UI thread. Qt,
# GLib and FFmpeg are not instrumented: tests/tsan.supp says what of theirs
# goes unchecked, so that a race of ours stays reported. The longest history
# keeps both stacks of a report on a busy machine, where a thread may do
# much between the two accesses.
if [ $# -eq 0 ]; then
  tsan_tests='^engine_(widget_preview|widget_queued_call|media_render_cancel|media_core_render)$'
  cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_TESTS=ON -DQUILLON_BENCH=OFF \
    -DSANITIZE_THREAD=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
  cmake --build build/tsan -j"$(nproc)" \
    --target engine_widget_preview engine_widget_queued_call engine_media_render_cancel \
             engine_media_core_render
  tsan_supp="$PWD/tests/tsan.supp"
  (cd build/tsan \
     && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 history_size=7 suppressions=$tsan_supp" \
        ctest --output-on-failure -j"$(nproc)" -R "$tsan_tests")
fi

cd build/test
ctest --output-on-failure -j"$(nproc)" "$@"
