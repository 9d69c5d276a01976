# Sourced by compare.sh and soak.sh: finds the build tree whose test tools
# they run and builds those tools there first. The tools are test tools: a
# tree configured without the tests does not build them, and one left there
# from an earlier configure would run old code.
#
#   bench_tools ROOT BIN TARGET...   BIN may be "" (the default tree);
#                                    sets `bin` to the built tree's bin folder
bench_tools() {
  local root=$1 given=$2 build
  shift 2
  with_tests() { grep -qx 'QUILLON_TESTS:BOOL=ON' "$1/CMakeCache.txt" 2>/dev/null; }
  if [ -z "$given" ]; then
    # ./run.sh configures build/release without the tests; ./test.sh builds them in build/test.
    build="$root/build/release"
    with_tests "$build" || build="$root/build/test"
  else
    build="$(cd "$given/.." 2>/dev/null && pwd)" || { echo "no folder $given" >&2; return 1; }
  fi
  if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "$build is not a configured build tree: run ./test.sh, or configure build/release" \
      "with -DQUILLON_TESTS=ON (see bench/engine/README.md)" >&2
    return 1
  fi
  if ! with_tests "$build"; then
    echo "$build is configured without the tests, so it does not build engine_render:" \
      "reconfigure it with -DQUILLON_TESTS=ON, or give --bin build/test/bin" >&2
    return 1
  fi
  echo "building $* in $build" >&2
  if ! cmake --build "$build" -j"$(nproc)" --target "$@" >"$build/bench-build.log" 2>&1; then
    echo "building $* in $build failed (see $build/bench-build.log)" >&2
    return 1
  fi
  bin="$build/bin"
}
