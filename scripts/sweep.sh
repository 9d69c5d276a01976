#!/usr/bin/env bash
# A longer seeded sweep of MPEG time lines (tests/engine/media_ts_sweep.cpp):
# joins of random recordings with random jumps and damage, each checked
# against its plan. Builds the test in build/test when needed.
#   scripts/sweep.sh SEED [CASES] [MOST_RECORDINGS]
# CASES defaults to 50, MOST_RECORDINGS to 200. A failing case prints its
# seed, case number and plan; the same SEED gives the same cases again.
# QUILLON_SWEEP_KEEP=FOLDER keeps the files of failing cases there.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/sweep.sh SEED [CASES] [MOST_RECORDINGS]" >&2
  exit 2
fi
seed=$1
cases=${2:-50}
most=${3:-200}
build=build/test

if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_TESTS=ON >/dev/null
fi
cmake --build "$build" -j"${SWEEP_JOBS:-3}" --target engine_media_ts_sweep >/dev/null

export QT_QPA_PLATFORM=offscreen
export QUILLON_SWEEP_SEED=$seed QUILLON_SWEEP_CASES=$cases QUILLON_SWEEP_MAX_RECORDINGS=$most
exec "$build/tests-bin/engine_media_ts_sweep" --gtest_filter='Seeded/TsSweep.*' "${@:4}"
