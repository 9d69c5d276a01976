#!/usr/bin/env bash
# Render speed of the engine against the ffmpeg command line.
#
# Makes a 30 s 640x480 25 fps test clip with sound, then renders it for each
# output format code through engine_render and through ffmpeg with the same
# encoders and settings (engine_render --ffmpeg-args prints them), several
# runs each, and prints the median wall times and their ratio
# (engine / ffmpeg; at most 1.0 is the goal).
#
#   bench/engine/compare.sh [--runs N] [--bin DIR] [CODE[:Name=Value,...]]...
#       default: 12 8; e.g. 12:Mp4Profile=5 adds engine settings to a format
set -euo pipefail

runs=5
bin="$(cd "$(dirname "$0")/../.." && pwd)/build/release/bin"
codes=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --bin) bin=$2; shift 2 ;;
    *) codes+=("$1"); shift ;;
  esac
done
[ ${#codes[@]} -eq 0 ] && codes=(12 8)
render="$bin/engine_render"
if [ ! -x "$render" ]; then
  echo "engine_render not found in $bin (build it, or give --bin)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clip="$work/clip.mp4"
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=640x480:rate=25:duration=30 \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=30 \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 -shortest "$clip"

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-6s %12s %12s %8s\n' code engine_s ffmpeg_s ratio
for item in "${codes[@]}"; do
  code=${item%%:*}
  sets=()
  if [[ $item == *:* ]]; then
    IFS=, read -ra pairs <<<"${item#*:}"
    for p in "${pairs[@]}"; do sets+=(--set "$p"); done
  fi
  mapfile -t args < <("$render" --format "$code" "${sets[@]}" --ffmpeg-args)
  if [ "${args[0]:-}" != "-f" ]; then
    echo "format $item: ${args[*]}" >&2
    continue
  fi
  engine_times=() ffmpeg_times=()
  for ((i = 0; i < runs; i++)); do
    t0=$(now)
    "$render" --format "$code" "${sets[@]}" --out "$work/engine.out" "$clip" >"$work/engine.log" || {
      tail -1 "$work/engine.log" >&2; exit 1; }
    t1=$(now)
    ffmpeg -nostdin -v error -y -i "$clip" "${args[@]}" "$work/ffmpeg.out"
    t2=$(now)
    engine_times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')")
    ffmpeg_times+=("$(awk -v a="$t1" -v b="$t2" 'BEGIN { print b - a }')")
  done
  e=$(printf '%s\n' "${engine_times[@]}" | median)
  f=$(printf '%s\n' "${ffmpeg_times[@]}" | median)
  printf '%-6s %12.3f %12.3f %8.3f\n' "$item" "$e" "$f" "$(awk -v e="$e" -v f="$f" 'BEGIN { print e / f }')"
done
