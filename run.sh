#!/usr/bin/env bash
# Builds the programs (Release) and starts one of them.
#   ./run.sh                 launchpad
#   ./run.sh splicer MRG     splicer with a start word (Conv or MRG)
#   ./run.sh frameshift      soundshift Video|Audio   ...
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
quillon_install_deps "${QUILLON_PACKAGES[@]}"

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUILLON_TESTS=OFF -DQUILLON_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)"

bin=build/release/bin
if [ $# -eq 0 ]; then
  set -- launchpad
fi
program=$1
shift
if [ ! -x "$bin/$program" ]; then
  echo "$program is not built yet; available programs:" >&2
  for p in launchpad splicer frameshift soundshift; do
    [ -x "$bin/$p" ] && echo "  $p" >&2
  done
  exit 1
fi
exec "$bin/$program" "$@"
