#!/usr/bin/env bash
# How long listing an MPEG transport stream takes (the length a window shows
# when a file is added), against ffprobe reading the same file's length.
#
# The engine reads a large transport or program stream at spaced places
# (head, tail, small windows between) and further only where the times
# there disagree with the bytes between, so that recordings joined end to
# end, far jumps and damaged times give the length that plays; ffprobe reads
# the first and last few megabytes. Makes, in a scratch folder, one
# recording of 60 s (1280x720 MPEG-2 at 4 Mbit/s, MP2 sound: a camera's or a
# TV card's kind), then
#   ordinary   that recording looped 18 times with its times running on (18 min, ~615 MB)
#   joined50   50 copies of it byte for byte, each starting its times over
#              (50 min, ~1.7 GB: a dashcam's hour put together with cat)
# and for each runs engine_render --duration and ffprobe in turn (paired runs,
# who goes first alternating), and prints the median wall and processor time
# (user + system) of each side, the lowest and highest engine wall time, and
# the lengths each side gives. The files are in the page cache (read once
# before), or with --cold dropped from it before every run (that file alone,
# not the system's cache); then the megabytes each side read from the disk
# (the kernel's read-ahead included) are printed too. With --prev, a second
# build's engine_render (say, of the code before a change) is timed beside.
# The machine's load average is printed before and after: figures stand only
# with it.
#
#   bench/engine/listing.sh [--runs N] [--bin DIR] [--prev DIR] [--cold] [--dir DIR]
#   --runs: paired runs a file (default 5)
#   --bin:  the bin folder of the build tree to time (see compare.sh)
#   --prev: the bin folder of another build, whose engine_render is timed as
#           it is (not built)
#   --cold: each run from a cold cache
#   --dir:  where the files are made and kept (default: a temporary folder,
#           removed at the end); files already there are used again
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/bench/engine/tools.sh"

runs=5 given="" dir="" prev="" cold=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --bin) given=$2; shift 2 ;;
    --prev) prev=$2; shift 2 ;;
    --cold) cold=1; shift ;;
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

if [ -n "$prev" ] && [ ! -x "$prev/engine_render" ]; then
  echo "no engine_render in $prev" >&2
  exit 2
fi

# Drops a file from the page cache (its own pages only).
uncache() { dd of="$1" oflag=nocache conv=notrunc,fdatasync count=0 status=none; }

# Wall and processor seconds of a command and the MB it read from the disk,
# then the first line it printed.
timed() {
  if [ "$cold" = 1 ]; then uncache "$file"; fi
  /usr/bin/time -o "$dir/time.txt" -f "%e %U %S %I" "$@" >"$dir/out.txt" 2>/dev/null || true
  awk '{ printf "%s %.3f %.1f ", $1, $2 + $3, $4 * 512 / 1e6 }' "$dir/time.txt"
  head -1 "$dir/out.txt"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The median of column N of a side's runs.
col() { cut -d' ' -f"$2" "$dir/$1.txt" | median; }

echo "before: load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
if [ "$cold" = 1 ]; then
  echo "cold: each file dropped from the page cache before every run; *_MB: read from the disk"
fi
printf '%-10s %7s  %8s %6s %6s  %8s %6s %6s  %7s %7s %9s %9s\n' file size_MB \
  engine_s e_cpu e_MB ffprobe_s f_cpu f_MB e_min e_max e_length f_length
if [ -n "$prev" ]; then
  printf '%-10s %7s  %8s %6s %6s  %9s\n' "" "" prev_s p_cpu p_MB p_length
fi
for name in ordinary joined50; do
  file="$dir/$name.ts"
  cat "$file" >/dev/null
  : >"$dir/e.txt"; : >"$dir/f.txt"; : >"$dir/p.txt"
  for r in $(seq "$runs"); do
    engine() { timed "$bin/engine_render" --duration "$file" >>"$dir/e.txt"; }
    probe() { timed ffprobe -v error -show_entries format=duration -of csv=p=0 "$file" >>"$dir/f.txt"; }
    before() { [ -z "$prev" ] || timed "$prev/engine_render" --duration "$file" >>"$dir/p.txt"; }
    if [ $((r % 2)) -eq 1 ]; then engine; probe; before; else before; probe; engine; fi
  done
  printf '%-10s %7d  %8.3f %6.3f %6.1f  %8.3f %6.3f %6.1f  %7.3f %7.3f %9s %9s\n' "$name" \
    $(( $(stat -c %s "$file") / 1000000 )) \
    "$(col e 1)" "$(col e 2)" "$(col e 3)" "$(col f 1)" "$(col f 2)" "$(col f 3)" \
    "$(cut -d' ' -f1 "$dir/e.txt" | sort -g | head -1)" "$(cut -d' ' -f1 "$dir/e.txt" | sort -g | tail -1)" \
    "$(head -1 "$dir/e.txt" | cut -d' ' -f4)" "$(head -1 "$dir/f.txt" | cut -d' ' -f4 | cut -c1-8)"
  if [ -n "$prev" ]; then
    printf '%-10s %7s  %8.3f %6.3f %6.1f  %9s\n' "" "" \
      "$(col p 1)" "$(col p 2)" "$(col p 3)" "$(head -1 "$dir/p.txt" | cut -d' ' -f4)"
  fi
done
echo "after: load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
