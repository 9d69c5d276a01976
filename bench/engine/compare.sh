#!/usr/bin/env bash
# Speed of every output format and every audio export against the ffmpeg
# command line with the same encoders and settings (see README.md beside
# this script for what the figures mean and the last ones measured).
#
# Makes a test clip with sound (640x480, 25 fps), then for each case runs
# engine_render and ffmpeg in turn (paired runs) and prints the median wall
# times and processor times (user + system) of each, the median of the
# per-pair wall-time ratios (engine / ffmpeg; under 1 is faster), the lowest
# and highest ratio, the median per-pair ratio of processor times, and the
# median peak memory (resident, MB) of each. Exports read a clip six times as
# long, since they only decode its sound. Video formats take the settings the
# converter window sends by default; the ffmpeg options come from
# engine_render --ffmpeg-args, with the engine's fit: the picture scaled to
# fit the output frame, centred, black bars around it (where ffmpeg's -s
# would stretch it), after the change of frame rate (so ffmpeg, like the
# engine, scales only the pictures it keeps). Exports use the sound window's
# defaults. Joins go against ffmpeg's concat demuxer with the same output
# options; joins with transitions against its xfade and acrossfade filters.
#
# Each job is named by what it writes (container, picture codec and size,
# sound codec, read off the engine's output); beside the times stand the
# size of each side's output in bytes and its picture's PSNR in dB against
# the source fitted the same way ("-" for sound alone and for joins with
# transitions). Each side is measured against a reference that shows, for
# each output frame, the source picture that side picks, and the output's
# pictures are paired with it in their order, the n-th with the n-th frame
# of the reference (see psnr_of), so that the PSNR tells picture loss, not
# which picture was taken nor where the stream starts (an output that leaves
# a slot empty is then compared one picture off from there on). The
# machine's load average is printed before and after
# the whole run, and the 1-minute load at the start and end of each job
# beside it: figures are worth quoting only with their load and their
# min-max spread.
#
# A case that fails is reported with its reason on stderr and the others
# still run; the exit status is 0 only when every case ran.
#
#   bench/engine/compare.sh [--runs N] [--seconds S] [--hd-seconds S] [--bin DIR] [CASE...]
#   --bin: the bin folder of the build tree to time (default: build/release/bin
#          when build/release is configured with the tests, else
#          build/test/bin, where ./test.sh builds it); engine_render (and
#          audio_batch) are built there first, so the current code is timed,
#          and a tree configured without the tests is refused
#   CASE = a format code 0..17, optionally with engine settings added as
#          CODE:Name=Value,... (e.g. 12:Mp4Profile=22),
#          hd-CODE[:Name=Value,...]   the same from a 1080p30 source,
#          joinN[:CODE[:Name=Value,...]]   a plain join of N 720p clips of 2 s
#                                  (default output: H.264 MP4, 12:Mp4Profile=31),
#          xjoin[:CODE[:Name=Value,...]]   three 720p clips of 10 s joined with
#                                  two 1 s transitions (Slide Left, Circle), as
#                                  the merge window does (same default output),
#          or mp3 wav wma amr m4a
#   default: every format code, hd-8 (MPEG-4 at the source's 1920x1080)
#            and every export
#
#   bench/engine/compare.sh --batch [--runs N] [--files N] [--minutes M] [EXPORT...]
#   soundshift's run (audio_batch: the window's queue without the window)
#   over N MP3 files of M minutes (default 20 of 3) into each export (default
#   all five), against ffmpeg converting the same files one after another.
# With QUILLON_ENGINE_STATS=1 in the environment the engine also reports how
# long its encoders waited for frames; the idle column gives that share of
# the render's wall time for the picture encoder (median), "-" when unknown,
# and the first column the seconds from asking for the render to its first
# progress event (median).
set -euo pipefail

runs=5
seconds=30
batch=0
files=20
minutes=3
hd_seconds=60
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin=""
cases=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --hd-seconds) hd_seconds=$2; shift 2 ;;
    --bin) bin=$2; shift 2 ;;
    --batch) batch=1; shift ;;
    --files) files=$2; shift 2 ;;
    --minutes) minutes=$2; shift 2 ;;
    *) cases+=("$1"); shift ;;
  esac
done
. "$(dirname "$0")/tools.sh"
targets=(engine_render)
[ $batch -eq 1 ] && targets+=(audio_batch)
bench_tools "$root" "$bin" "${targets[@]}" || exit 1
if [ ${#cases[@]} -eq 0 ]; then
  if [ $batch -eq 1 ]; then cases=(mp3 wav wma amr m4a); else cases=($(seq 0 17) hd-8 mp3 wav wma amr m4a); fi
fi
render="$bin/engine_render"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clip="$work/clip.mp4"
sound_clip="$work/sound.mp4"
if [ $batch -eq 0 ]; then
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=640x480:rate=25:duration=$seconds" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$seconds" \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 -shortest "$clip"
# Exports only decode the sound: a longer clip keeps start-up out of the figures.
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=320x240:rate=25:duration=$((seconds * 6))" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$((seconds * 6))" \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 -shortest "$sound_clip"
fi

# Sources made only when a case needs them.
hd_clip="$work/hd.mp4"
make_hd_clip() {
  [ -f "$hd_clip" ] && return
  ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$hd_seconds" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$hd_seconds" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 -shortest "$hd_clip"
}
# N distinct files of 2 s each (720p, 25 fps, H.264 + AAC), and the concat list.
make_join_clips() {
  local n=$1 i
  [ -f "$work/join$n.txt" ] && return
  if [ ! -f "$work/part.mp4" ]; then
    ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=2" \
      -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=2" \
      -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 -shortest "$work/part.mp4"
  fi
  : >"$work/join$n.txt"
  for ((i = 0; i < n; i++)); do
    cp "$work/part.mp4" "$work/join$n-$i.mp4"
    echo "file '$work/join$n-$i.mp4'" >>"$work/join$n.txt"
  done
}

# Three distinct 10 s files (720p, 25 fps, H.264 + AAC) for the joins with transitions.
xjoin_seconds=10
make_xjoin_clips() {
  local i
  [ -f "$work/xjoin3.mp4" ] && return
  for i in 1 2 3; do
    ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=$xjoin_seconds" \
      -f lavfi -i "sine=frequency=$((300 + 110 * i)):sample_rate=44100:duration=$xjoin_seconds" \
      -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 -shortest "$work/xjoin$i.mp4"
  done
}
# Turns the output options in ff into ffmpeg's join with transitions: each
# clip brought to the output rate, then fitted to the output size (as the
# engine does), then xfade and acrossfade; -s, -r and -vf move into the graph.
xjoin_ffmpeg() {
  local size=320x240 rate=25 vf="" out=() i graph
  for ((i = 0; i < ${#ff[@]}; i++)); do
    case "${ff[$i]}" in
      -s) size=${ff[$((i + 1))]}; i=$((i + 1)) ;;
      -r) rate=${ff[$((i + 1))]}; i=$((i + 1)) ;;
      -vf) vf=",${ff[$((i + 1))]}"; i=$((i + 1)) ;;
      *) out+=("${ff[$i]}") ;;
    esac
  done
  ff=("${out[@]}")
  graph=""
  for i in 0 1 2; do
    graph+="[$i:v]fps=$rate,$(fit_filter 1280 720 "${size%x*}" "${size#*x}" ""),format=yuv420p,settb=AVTB[v$i];"
  done
  graph+="[v0][v1]xfade=transition=slideleft:duration=1:offset=$((xjoin_seconds - 1))[x1];"
  graph+="[x1][v2]xfade=transition=circleopen:duration=1:offset=$((2 * xjoin_seconds - 2))${vf}[v];"
  graph+="[0:a][1:a]acrossfade=d=1[a1];[a1][2:a]acrossfade=d=1[a]"
  ff_inputs=(-i "$work/xjoin1.mp4" -i "$work/xjoin2.mp4" -i "$work/xjoin3.mp4"
             -filter_complex "$graph" -map "[v]" -map "[a]")
}

# The settings the converter window sends with each tab's defaults.
settings_for() {
  case "$1" in
    6|7) echo "MpegFrameRate=23.976 MpegAudioSampleRate=44100 MpegAudioBitRate=224000 MpegAudioChannels=2 MpegVideoBitRate=4600000 OutputWidth=320 OutputHeight=240" ;;
    9) echo "ProfileIndex=0" ;;
    14) echo "FlvAudioBitRate=128000 FlvAudioChannels=2 FlvAudioSampleRate=44100 FlvVideoBitRate=512000 OutputHeight=240 OutputWidth=320" ;;
    15) echo "ThreeGpVideoCodec=0 ThreeGpAudioCodec=0 ThreeGpVideoBitRate=190000 ThreeGpAudioSampleRate=22050 OutputHeight=144 OutputWidth=176" ;;
    16) echo "SwfAudioBitRate=128000 SwfAudioChannels=2 SwfAudioSampleRate=44100 SwfVideoBitRate=512000 OutputHeight=240 OutputWidth=320" ;;
    *) echo "" ;;
  esac
}

# engine_render arguments and the matching ffmpeg output options of an export.
export_engine_args() {
  case "$1" in
    mp3) echo "--export mp3 --args 44100,128" ;;
    wav) echo "--export wav --args 2,44100,2" ;;
    wma) echo "--export wma --set ProfileIndex=8" ;;
    amr) echo "--export amr" ;;
    m4a) echo "--export m4a --args 128000,44100,2" ;;
  esac
}
export_ffmpeg_args() {
  case "$1" in
    mp3) echo "-vn -f mp3 -c:a libmp3lame -ar 44100 -ac 2 -b:a 128000" ;;
    wav) echo "-vn -f wav -c:a pcm_s16le -ar 44100 -ac 2" ;;
    wma) echo "-vn -f asf -c:a wmav2 -ar 44100 -ac 2 -b:a 128000" ;;
    amr) echo "-vn -f amr -c:a libopencore_amrnb -ar 8000 -ac 1 -b:a 12200" ;;
    m4a) echo "-vn -f ipod -c:a aac -ar 44100 -ac 2 -b:a 128000" ;;
  esac
}

# The engine's fit of a srcW x srcH picture (square pixels) into a W x H
# frame shown at `aspect` (empty: square pixels), as ffmpeg filters: scaled
# to even sizes, placed at even offsets, black around it.
fit_filter() {
  awk -v sw="$1" -v sh="$2" -v W="$3" -v H="$4" -v aspect="$5" 'function even(v) { v = int(v / 2 + 0.5) * 2; return v < 2 ? 2 : v }
    BEGIN {
      pixel = aspect == "" ? 1 : aspect * H / W
      dar = sw / sh; rw = W; rh = W * pixel / dar
      if (rh > H) { rh = H; rw = H * dar / pixel }
      w = even(rw); if (w > W) w = W
      h = even(rh); if (h > H) h = H
      x = int((W - w) / 2); x -= x % 2
      y = int((H - h) / 2); y -= y % 2
      printf "scale=%d:%d,pad=%d:%d:%d:%d:black", w, h, W, H, x, y
    }'
}
# The aspect ffmpeg is given (-aspect 1.333333 or W:H), as one number.
aspect_value() {
  case "$1" in
    *:*) awk -v a="${1%:*}" -v b="${1#*:}" 'BEGIN { print a / b }' ;;
    *) echo "$1" ;;
  esac
}
# One entry of a file's first stream of a kind (v or a), read by its key
# (ffprobe's csv output runs on into a stream's side data, as MPEG-2's
# has); empty when there is no such stream.
stream_entry() {
  ffprobe -v error -select_streams "$2:0" -show_entries "stream=$3" -of default=nw=1 "$1" |
    sed -n "s/^$3=//p" | head -1
}
probe_size() {
  local w h
  w=$(stream_entry "$1" v width) h=$(stream_entry "$1" v height)
  [ -n "$w" ] && [ -n "$h" ] && echo "${w}x$h"
  return 0
}
# What a file holds: container (the muxer's name from the ffmpeg options),
# picture codec and size, sound codec.
describe() {
  local f=$1 fmt=$2 v a size
  v=$(stream_entry "$f" v codec_name)
  size=$(probe_size "$f")
  a=$(stream_entry "$f" a codec_name)
  echo "$fmt${v:+ $v}${size:+ $size}${a:+ $a}"
}
# PSNR (average, dB) of `out`'s pictures against the source `src` (ffmpeg
# input options in the array named by $2) fitted to `out`'s size the way the
# engine fits it, at `out`'s frame rate, each output frame against the
# source picture the side that wrote it ($3) shows there:
#   engine  the latest picture due by the middle of the output frame, one
#           due exactly there included (VideoClipSource::next);
#   ffmpeg  its fps filter: each picture's time rounded to the nearest output
#           frame, so one due exactly at the middle goes to the next frame
#           (from 30 fps to 25 that is one output frame in five).
# The reference is timed by the source's timestamps; the output's pictures
# are timed by their order, the n-th at the n-th frame time of the output's
# rate, and psnr pairs the two streams on these times. The output's own
# timestamps would measure where its container puts the pictures rather
# than the pictures: an AVI may leave a slot empty (its second one, when
# the MP3 encoder's delay moves the sound), which times every later picture
# a frame late. A picture dropped or doubled by the writing side is still
# counted as loss, as the frames after it no longer match their reference.
# A fourth argument is put before the pick: for the engine's joins the
# parts are played one after another through -stream_loop, whose
# timestamps jump at each turn, so the source's pictures are renumbered at
# their own rate first and the reference does not drift against the join.
# ffmpeg's joins are measured against what it reads itself, the concat
# demuxer's pictures, through the same fps filter.
# Prints "-" for a file without pictures; fails, saying why on stderr, when
# ffmpeg fails or no picture was compared.
psnr_of() {
  local out=$1 side=$3 renumber=${4:-} size w h rate tb fit pick stats="$work/psnr.stats"
  local -n src=$2
  size=$(probe_size "$out")
  [ -n "$size" ] || { echo -; return 0; }
  w=${size%x*}; h=${size#*x}
  rate=$(stream_entry "$out" v avg_frame_rate)
  [[ "$rate" =~ ^[1-9][0-9]*(/[1-9][0-9]*)?$ ]] || rate=$(stream_entry "$out" v r_frame_rate)
  [[ "$rate" =~ ^[1-9][0-9]*(/[1-9][0-9]*)?$ ]] || rate=25
  [[ "$rate" == */* ]] || rate="$rate/1"
  fit=$(fit_filter "$src_w" "$src_h" "$w" "$h" "$out_aspect")
  pick="fps=$rate"
  # 0.1 ms earlier: a picture due exactly at a middle goes to that frame.
  [ "$side" = engine ] && pick="setpts=PTS-0.0001/TB,fps=$rate"
  # Both streams in frames of the output's rate, from 0.
  tb="${rate#*/}/${rate%/*}"
  rm -f "$stats"
  if ! ffmpeg -nostdin -v error "${src[@]}" -i "$out" -lavfi \
    "[0:v]$renumber$pick,$fit,format=yuv420p,setsar=1,setpts=PTS-STARTPTS,settb=$tb[ref];[1:v]scale=$w:$h,format=yuv420p,setsar=1,settb=$tb,setpts=N[o];[o][ref]psnr=stats_file=$stats" \
    -f null - 2>"$work/psnr.err"; then
    echo "PSNR of $side's output: $(tail -3 "$work/psnr.err")" >&2
    return 1
  fi
  awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^psnr_avg:/) { v = substr($i, 10); if (v == "inf") v = 100; s += v; n++ } }
       END { if (!n) exit 1; printf "%.2f", s / n }' "$stats" 2>/dev/null ||
    { echo "PSNR of $side's output: no picture compared" >&2; return 1; }
}
# Peak memory (MB) and processor seconds (user + system) of the runs that
# /usr/bin/time -f '%M %U %S' wrote or appended to a file (the most and the
# sum; a line it adds for a command that failed is skipped).
timing='%M %U %S'
peak_mb() { awk '$1 ~ /^[0-9]+$/ && $1 > m { m = $1 } END { printf "%.0f", m / 1024 }' "$1"; }
cpu_s() { awk '$1 ~ /^[0-9]+$/ { s += $2 + $3 } END { print s + 0 }' "$1"; }

now() { date +%s.%N; }
load_line() { echo "load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
med() { printf '%s\n' "$@" | median; }
lowest() { printf '%s\n' "$@" | sort -g | head -1; }
highest() { printf '%s\n' "$@" | sort -g | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print (b > 0 ? a / b : 0) }'; }

# Ends the case being run (each runs in a subshell of its own), saying why.
fail() {
  echo "case $job: $*" >&2
  exit 1
}

# The paired runs of one case: `run_side engine` and `run_side ffmpeg` (each
# mode defines run_side: it writes its timing into $work/SIDE.time and
# answers false, having said why, when its run failed), `runs` times, who
# goes first alternating so that a change of load weighs on both alike.
# Leaves each run's wall and processor seconds and peak MB, and each pair's
# ratios (engine / ffmpeg), in arrays.
paired_runs() {
  local i side t0 t
  e_wall=() f_wall=() e_cpu=() f_cpu=() e_mem=() f_mem=() ratios=() cpu_ratios=()
  for ((i = 0; i < runs; i++)); do
    for side in $([ $((i % 2)) -eq 0 ] && echo "engine ffmpeg" || echo "ffmpeg engine"); do
      rm -f "$work/$side.time"
      t0=$(now)
      run_side "$side" || fail "the $side side failed in run $((i + 1)) of $runs"
      t=$(awk -v a="$t0" -v b="$(now)" 'BEGIN { print b - a }')
      if [ "$side" = engine ]; then
        e_wall+=("$t") e_cpu+=("$(cpu_s "$work/engine.time")") e_mem+=("$(peak_mb "$work/engine.time")")
      else
        f_wall+=("$t") f_cpu+=("$(cpu_s "$work/ffmpeg.time")") f_mem+=("$(peak_mb "$work/ffmpeg.time")")
      fi
    done
    ratios+=("$(ratio "${e_wall[$i]}" "${f_wall[$i]}")")
    cpu_ratios+=("$(ratio "${e_cpu[$i]}" "${f_cpu[$i]}")")
  done
}
# The times of the paired runs as the table prints them: wall and processor
# seconds of each side, the wall ratio with its lowest and highest, the
# processor ratio (medians).
times_row() {
  printf '%8.3f %7.3f %8.3f %7.3f %6.3f %6.3f %6.3f %6.3f' \
    "$(med "${e_wall[@]}")" "$(med "${e_cpu[@]}")" "$(med "${f_wall[@]}")" "$(med "${f_cpu[@]}")" \
    "$(med "${ratios[@]}")" "$(lowest "${ratios[@]}")" "$(highest "${ratios[@]}")" "$(med "${cpu_ratios[@]}")"
}
times_head='engine_s  e_cpu ffmpeg_s   f_cpu  ratio    min    max cpu_r'
# Cases that failed; finish() names them and sets the exit status.
failed=()
finish() {
  if [ ${#failed[@]} -gt 0 ]; then
    echo "${#failed[@]} of ${#cases[@]} cases failed: ${failed[*]}" >&2
    exit 1
  fi
  exit 0
}

# soundshift's batch: one audio_batch run over every file against ffmpeg
# converting them one after another (WMA: the profile soundshift selects at
# start, 128 kbit/s stereo, as export_ffmpeg_args has it).
if [ $batch -eq 1 ]; then
  tool="$bin/audio_batch"
  if [ ! -x "$tool" ]; then
    echo "audio_batch not found in $bin (build it, or give --bin)" >&2
    exit 1
  fi
  songs=()
  for ((i = 1; i <= files; i++)); do
    ffmpeg -nostdin -v error -f lavfi \
      -i "sine=frequency=$((200 + 20 * i)):sample_rate=44100:duration=$((minutes * 60))" \
      -ac 2 -c:a libmp3lame -b:a 128k "$work/song$i.mp3"
    songs+=("$work/song$i.mp3")
  done
  run_side() {
    local f
    rm -rf "$work/out" && mkdir -p "$work/out"
    if [ "$1" = engine ]; then
      /usr/bin/time -f "$timing" -o "$work/engine.time" \
        "$tool" "$job" --out "$work/out" "${songs[@]}" >"$work/batch.log" 2>&1 ||
        { tail -3 "$work/batch.log" >&2; return 1; }
    else
      for f in "${songs[@]}"; do
        /usr/bin/time -a -f "$timing" -o "$work/ffmpeg.time" \
          ffmpeg -nostdin -v error -y -i "$f" "${ff[@]}" "$work/out/$(basename "$f" .mp3).$job" || return 1
      done
    fi
  }
  batch_case() {
    job=$1
    read -r -a ff <<<"$(export_ffmpeg_args "$job")"
    [ ${#ff[@]} -gt 0 ] || fail "no such export"
    paired_runs
    printf '%-8s %s\n' "$job" "$(times_row)"
  }
  printf '%-8s %s   (%d files of %d min, %d paired runs; engine: soundshift'"'"'s run)\n' \
    export "$times_head" "$files" "$minutes" "$runs"
  for c in "${cases[@]}"; do
    ( batch_case "$c" ) || failed+=("$c")
  done
  finish
fi

# One case of the comparison: a format, a join or an export, and its row.
run_case() {
  local c=$1 plan n i j s p size fit pre vf rate muxer load_from
  job=$c
  engine=() ff=()
  inputs=("$clip")
  ff_inputs=(-i "$clip")
  src_input=(-i "$clip")
  src_w=640 src_h=480
  out_aspect=""
  src_renumber=""
  load_from=$(cut -d' ' -f1 /proc/loadavg)
  plan=$c
  if [[ "$c" =~ ^hd-[0-9]+(:.*)?$ ]]; then
    make_hd_clip || fail "could not make the 1080p source"
    inputs=("$hd_clip")
    ff_inputs=(-i "$hd_clip")
    src_input=(-i "$hd_clip")
    src_w=1920 src_h=1080
    plan=${c#hd-}
  elif [[ "$c" =~ ^join([0-9]+)(:(.*))?$ ]]; then
    n=${BASH_REMATCH[1]}
    plan=${BASH_REMATCH[3]:-12:Mp4Profile=31}
    make_join_clips "$n" || fail "could not make the clips to join"
    inputs=()
    for ((i = 0; i < n; i++)); do inputs+=("$work/join$n-$i.mp4"); done
    ff_inputs=(-f concat -safe 0 -i "$work/join$n.txt")
    # Every part is the same file: looped, it is the join's source; its
    # pictures are renumbered at the parts' 25 fps (see psnr_of).
    src_input=(-stream_loop $((n - 1)) -i "$work/part.mp4")
    src_renumber="setpts=N/(25*TB),"
    src_w=1280 src_h=720
  elif [[ "$c" =~ ^xjoin(:(.*))?$ ]]; then
    plan=${BASH_REMATCH[2]:-12:Mp4Profile=31}
    make_xjoin_clips || fail "could not make the clips to join"
    inputs=("$work/xjoin1.mp4+43:1" "$work/xjoin2.mp4+27:1" "$work/xjoin3.mp4")
    src_input=()
  fi
  if [[ "$plan" =~ ^[0-9]+(:.*)?$ ]]; then
    code=${plan%%:*}
    sets=()
    for s in $(settings_for "$code"); do sets+=(--set "$s"); done
    if [[ $plan == *:* ]]; then
      IFS=, read -ra pairs <<<"${plan#*:}"
      for p in "${pairs[@]}"; do sets+=(--set "$p"); done
    fi
    engine=("$render" --format "$code" "${sets[@]}")
    mapfile -t ff < <("$render" --format "$code" "${sets[@]}" --ffmpeg-args 2>&1)
    [ "${ff[0]:-}" = "-f" ] || fail "no ffmpeg options for format $code: ${ff[*]}"
    for ((j = 0; j < ${#ff[@]}; j++)); do
      [ "${ff[$j]}" = "-aspect" ] && out_aspect=$(aspect_value "${ff[$((j + 1))]}")
    done
    if [[ "$c" == xjoin* ]]; then
      xjoin_ffmpeg
    else
      # The engine changes the frame rate first and fits the picture into
      # the output size, before the picture filter; ffmpeg's -r would drop
      # frames only after the filters had scaled them, and -s would stretch
      # the picture after the filter. So ffmpeg gets the fps filter and the
      # fit at the head of its filter. Its fps filter picks each output
      # frame's picture a little otherwise than the engine only for a
      # picture due exactly at an output frame's middle (see psnr_of); each
      # side's PSNR is taken against its own pick.
      pre=""
      for ((j = 0; j < ${#ff[@]}; j++)); do
        [ "${ff[$j]}" = "-r" ] && pre="fps=${ff[$((j + 1))]}"
      done
      for ((j = 0; j < ${#ff[@]}; j++)); do
        if [ "${ff[$j]}" = "-s" ]; then
          size=${ff[$((j + 1))]}
          fit=$(fit_filter "$src_w" "$src_h" "${size%x*}" "${size#*x}" "$out_aspect")
          pre="$pre${pre:+,}$fit"
          unset 'ff[j]' 'ff[j+1]'
          ff=("${ff[@]}")
          break
        fi
      done
      if [ -n "$pre" ]; then
        vf=-1
        for ((i = 0; i < ${#ff[@]}; i++)); do [ "${ff[$i]}" = "-vf" ] && vf=$i; done
        if [ $vf -ge 0 ]; then
          ff[$((vf + 1))]="$pre,${ff[$((vf + 1))]}"
        else
          ff+=(-vf "$pre")
        fi
      fi
    fi
  else
    read -r -a engine_extra <<<"$(export_engine_args "$c")"
    [ ${#engine_extra[@]} -gt 0 ] || fail "no such format code, export or join"
    engine=("$render" "${engine_extra[@]}")
    read -r -a ff <<<"$(export_ffmpeg_args "$c")"
    inputs=("$sound_clip")
    ff_inputs=(-i "$sound_clip")
    src_input=()
  fi

  waits=()
  firsts=()
  run_side() {
    local waited first
    if [ "$1" = engine ]; then
      rm -f "$work/engine.out"
      /usr/bin/time -f "$timing" -o "$work/engine.time" \
        "${engine[@]}" --out "$work/engine.out" "${inputs[@]}" >"$work/engine.log" 2>"$work/engine.err" ||
        { echo "engine_render: $(grep -h '^error' "$work/engine.log" "$work/engine.err" | tail -1)" >&2; return 1; }
      waited=$(sed -n 's/^engine: picture encoder waited \([0-9.]*\) s.*/\1/p' "$work/engine.err" | tail -1)
      waits+=("${waited:--}")
      first=$(sed -n 's/^engine: first progress \([0-9.]*\) s.*/\1/p' "$work/engine.err" | head -1)
      [ -z "$first" ] || firsts+=("$first")
    else
      rm -f "$work/ffmpeg.out"
      /usr/bin/time -f "$timing" -o "$work/ffmpeg.time" \
        ffmpeg -nostdin -v error -y "${ff_inputs[@]}" "${ff[@]}" "$work/ffmpeg.out"
    fi
  }
  paired_runs
  # The picture encoder's idle share of each engine run.
  local idles=() idle=- firstp=- eb fb ep=- fp=- writes
  for ((i = 0; i < runs; i++)); do
    [ "${waits[$i]}" = - ] || idles+=("$(awk -v w="${waits[$i]}" -v t="${e_wall[$i]}" 'BEGIN { print 100 * w / t }')")
  done
  [ ${#idles[@]} -eq 0 ] || idle=$(printf '%.1f%%' "$(med "${idles[@]}")")
  [ ${#firsts[@]} -eq 0 ] || firstp=$(printf '%.2f' "$(med "${firsts[@]}")")
  # The last pair's outputs.
  eb=$(stat -c %s "$work/engine.out") || fail "the engine wrote no output"
  fb=$(stat -c %s "$work/ffmpeg.out") || fail "ffmpeg wrote no output"
  if [ ${#src_input[@]} -gt 0 ]; then
    ep=$(psnr_of "$work/engine.out" src_input engine "$src_renumber") || fail "no PSNR of the engine's output"
    if [ -n "$src_renumber" ]; then
      fp=$(psnr_of "$work/ffmpeg.out" ff_inputs ffmpeg) || fail "no PSNR of ffmpeg's output"
    else
      fp=$(psnr_of "$work/ffmpeg.out" src_input ffmpeg) || fail "no PSNR of ffmpeg's output"
    fi
  fi
  muxer=?
  for ((j = 0; j < ${#ff[@]}; j++)); do [ "${ff[$j]}" = "-f" ] && muxer=${ff[$((j + 1))]}; done
  writes=$(describe "$work/engine.out" "$muxer")
  rm -f "$work/engine.out" "$work/ffmpeg.out"
  printf '%-12s %s %5.0f %5.0f %10s %10s %6s %6s %6s %5s %11s  %s\n' "$c" "$(times_row)" \
    "$(med "${e_mem[@]}")" "$(med "${f_mem[@]}")" "$eb" "$fb" "$ep" "$fp" "$idle" "$firstp" \
    "$load_from-$(cut -d' ' -f1 /proc/loadavg)" "$writes"
}

echo "before: $(load_line)"
printf '%-12s %s %5s %5s %10s %10s %6s %6s %6s %5s %11s  %s\n' case "$times_head" \
  e_MB f_MB e_bytes f_bytes e_psnr f_psnr idle first load writes
for c in "${cases[@]}"; do
  ( run_case "$c" ) || failed+=("$c")
done
echo "after: $(load_line)"
finish
