#!/usr/bin/env bash
# Builds everything with the tests and runs them all, headless.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
quillon_install_deps "${QUILLON_PACKAGES[@]}"

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_TESTS=ON >/dev/null
cmake --build build/test -j"$(nproc)"

# A short fuzz run of the image readers under the sanitizers.
if [ -x scripts/fuzz.sh ] && [ $# -eq 0 ]; then
  scripts/fuzz.sh
fi

export QT_QPA_PLATFORM=offscreen
cd build/test
ctest --output-on-failure -j"$(nproc)" "$@"
