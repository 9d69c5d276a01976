#!/usr/bin/env bash
# A short fuzz run of the image reader chain and our inflater, built with
# clang's libFuzzer under AddressSanitizer and UBSan in build/fuzz, seeded
# from the test encoders. Exits non-zero on any finding.
#   FUZZ_SECONDS  seconds per target (default 25)
#   FUZZ_JOBS     build jobs (default 4)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-25}
jobs=${FUZZ_JOBS:-4}
build=build/fuzz

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found" >&2
  exit 1
fi

echo "fuzz: building in $build"
mkdir -p "$build"
cmake -S tests/fuzz -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/configure.log" 2>&1 \
  || { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j"$jobs" >"$build/build.log" 2>&1 \
  || { tail -50 "$build/build.log" >&2; exit 1; }

seeds="$build/seeds"
rm -rf "$seeds" "$build/work" "$build/artifacts"
mkdir -p "$seeds/image" "$seeds/inflate" "$build/work/image" "$build/work/inflate" "$build/artifacts"
"$build/make_seeds" "$seeds/image" "$seeds/inflate"

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen

status=0
for kind in image inflate; do
  log="$build/fuzz_$kind.log"
  echo "fuzz: fuzz_$kind for ${seconds}s"
  if "$build/fuzz_$kind" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2560 \
       -print_final_stats=1 -artifact_prefix="$build/artifacts/$kind-" \
       "$build/work/$kind" "$seeds/$kind" >"$log" 2>&1; then
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$log" | sed "s/^/fuzz: fuzz_$kind /" || true
  else
    echo "fuzz: fuzz_$kind found a problem; the input is in $build/artifacts" >&2
    tail -60 "$log" >&2
    status=1
  fi
done
exit $status
