#!/usr/bin/env bash
# Memory over many renders in one process: builds a join of three short
# clips and renders it N times (default 100) to one output code (default 9,
# WMV) in one engine_render process, as a window does for a batch. Prints the
# resident memory after the first render, after the last, the highest, and
# the growth from the first; fails when the last is more than 10 % above the
# first.
#
#   bench/engine/soak.sh [--renders N] [--format CODE] [--bin DIR]
#   --bin: the bin folder of a build tree configured with the tests (default
#          as compare.sh); engine_render is built there first.
set -euo pipefail

renders=100
format=9
bin=""
while [ $# -gt 0 ]; do
  case "$1" in
    --renders) renders=$2; shift 2 ;;
    --format) format=$2; shift 2 ;;
    --bin) bin=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
. "$(dirname "$0")/tools.sh"
bench_tools "$(cd "$(dirname "$0")/../.." && pwd)" "$bin" engine_render || exit 1
render="$bin/engine_render"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -f lavfi -i testsrc2=size=640x360:rate=25 -f lavfi -i sine=f=440 -t 2 \
  -c:v libx264 -preset ultrafast -c:a aac -shortest "$work/a.mp4"
ffmpeg -v error -f lavfi -i testsrc2=size=320x240:rate=30 -f lavfi -i sine=f=660 -t 2 \
  -c:v mpeg4 -c:a libmp3lame -shortest "$work/b.avi"
ffmpeg -v error -f lavfi -i sine=f=550 -t 2 "$work/c.wav"

"$render" --format "$format" --repeat "$renders" --out "$work/out.bin" \
  "$work/a.mp4+0:0.5" "$work/b.avi" "$work/c.wav" > "$work/log" || { tail -3 "$work/log"; exit 1; }
awk '/^memory/ { n++; kb = $2; if (n == 1) first = kb; if (kb > top) top = kb }
     END {
       if (n == 0) { print "no memory figures"; exit 1 }
       growth = 100 * (kb - first) / first
       printf "renders %d  first %d KB  last %d KB  highest %d KB  growth %.1f %%  (%.1f KB a render)\n",
              n, first, kb, top, growth, (kb - first) / (n > 1 ? n - 1 : 1)
       exit growth > 10 ? 1 : 0
     }' "$work/log"
