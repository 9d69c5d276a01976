#!/usr/bin/env bash
# How long listing an MPEG transport stream takes (the length a window shows
# when a file is added), against ffprobe reading the same file's length.
#
# The engine reads the time of every stored packet of a transport or program
# stream once, so that recordings joined end to end, far jumps and damaged
# times give the length that plays; ffprobe reads the first and last few
# megabytes. Makes, in a scratch folder, one recording of 60 s (1280x720
# MPEG-2 at 4 Mbit/s, MP2 sound: a camera's or a TV card's kind), then
#   ordinary   that recording looped 18 times with its times running on (18 min, ~615 MB)
#   joined50   50 copies of it byte for byte, each starting its times over
#              (50 min, ~1.7 GB: a dashcam's hour put together with cat)
# and for each runs engine_render --duration and ffprobe in turn (paired runs,
# who goes first alternating), the files in the page cache (read once before),
# and prints the median wall and processor time (user + system) of each side,
# the lowest and highest engine wall time, and the lengths each side gives.
# The machine's load average is printed before and after: figures stand only
# with it.
#
#   bench/engine/listing.sh [--runs N] [--bin DIR] [--dir DIR]
#   --runs: paired runs a file (default 5)
#   --bin:  the bin folder of the build tree to time (see compare.sh)
#   --dir:  where the files are made and kept (default: a temporary folder,
#           removed at the end); files already there are used again
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/bench/engine/tools.sh"

runs=5 given="" dir=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --bin) given=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
bench_tools "$root" "$given" engine_render
if [ -z "$dir" ]; then
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
fi
mkdir -p "$dir"

q() { ffmpeg -hide_banner -nostdin -loglevel error -y "$@"; }
[ -s "$dir/rec.ts" ] || q -f lavfi -i testsrc2=s=1280x720:r=25:d=60 -f lavfi -i sine=f=440:r=48000:d=60 \
  -c:v mpeg2video -b:v 4M -c:a mp2 -f mpegts "$dir/rec.ts"
[ -s "$dir/ordinary.ts" ] || q -stream_loop 17 -i "$dir/rec.ts" -c copy -f mpegts "$dir/ordinary.ts"
if [ ! -s "$dir/joined50.ts" ]; then
  for _ in $(seq 50); do cat "$dir/rec.ts"; done >"$dir/joined50.ts"
fi

# Wall and processor seconds of a command, then the first line it printed.
timed() {
  /usr/bin/time -o "$dir/time.txt" -f "%e %U %S" "$@" >"$dir/out.txt" 2>/dev/null || true
  awk '{ printf "%s %.3f ", $1, $2 + $3 }' "$dir/time.txt"
  head -1 "$dir/out.txt"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "before: load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-10s %9s %8s %9s %8s %7s %7s %9s %9s %9s\n' file size_MB engine_s e_cpu ffprobe_s f_cpu e_min e_max e_length f_length
for name in ordinary joined50; do
  file="$dir/$name.ts"
  cat "$file" >/dev/null
  : >"$dir/e.txt"; : >"$dir/f.txt"
  for r in $(seq "$runs"); do
    engine() { timed "$bin/engine_render" --duration "$file" >>"$dir/e.txt"; }
    probe() { timed ffprobe -v error -show_entries format=duration -of csv=p=0 "$file" >>"$dir/f.txt"; }
    if [ $((r % 2)) -eq 1 ]; then engine; probe; else probe; engine; fi
  done
  printf '%-10s %9d %8.3f %8.3f %9.3f %8.3f %7.3f %7.3f %9s %9s\n' "$name" \
    $(( $(stat -c %s "$file") / 1000000 )) \
    "$(cut -d' ' -f1 "$dir/e.txt" | median)" "$(cut -d' ' -f2 "$dir/e.txt" | median)" \
    "$(cut -d' ' -f1 "$dir/f.txt" | median)" "$(cut -d' ' -f2 "$dir/f.txt" | median)" \
    "$(cut -d' ' -f1 "$dir/e.txt" | sort -g | head -1)" "$(cut -d' ' -f1 "$dir/e.txt" | sort -g | tail -1)" \
    "$(head -1 "$dir/e.txt" | cut -d' ' -f3)" "$(head -1 "$dir/f.txt" | cut -d' ' -f3 | cut -c1-8)"
done
echo "after: load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
