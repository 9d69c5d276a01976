#!/usr/bin/env bash
# Speed of every output format and every audio export against the ffmpeg
# command line with the same encoders and settings.
#
# Makes a test clip with sound (640x480, 25 fps), then for each case runs
# engine_render and ffmpeg in turn (paired runs) and prints the median wall
# times, the median of the per-pair ratios (engine / ffmpeg; under 1 is
# faster), the lowest and highest ratio, and the median peak memory (resident,
# MB) of each. Exports read a clip six times as long, since they only decode
# its sound. Video formats take the settings the converter window sends by
# default; the ffmpeg options come from engine_render --ffmpeg-args, with the
# engine's fit: the picture scaled to fit the output frame, centred, black
# bars around it (where ffmpeg's -s would stretch it). Exports use the sound
# window's defaults. Joins go against ffmpeg's concat demuxer with the same
# output options; joins with transitions against its xfade and acrossfade
# filters.
#
# Each job is named by what it writes (container, picture codec and size,
# sound codec, read off the engine's output); beside the times stand the
# size of each side's output in bytes and its picture's PSNR in dB against
# the source fitted the same way ("-" for sound alone and for joins with
# transitions). Each side is measured against a reference that shows, for
# each output frame, the source picture that side picks (see psnr_of), so
# that the PSNR tells picture loss, not which picture was taken. The
# machine's load average is printed before and after the whole run, and
# the 1-minute load at the start and end of each job beside it: figures
# are worth quoting only with their load and their min-max spread.
#
#   bench/engine/compare.sh [--runs N] [--seconds S] [--hd-seconds S] [--bin DIR] [CASE...]
#   --bin: where engine_render is (default: build/release/bin when it is
#          there, else build/test/bin, where ./test.sh builds it)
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
# ./run.sh builds without the test tools; ./test.sh builds them in build/test.
if [ -z "$bin" ]; then
  bin="$root/build/release/bin"
  tool=engine_render
  [ $batch -eq 1 ] && tool=audio_batch
  [ -x "$bin/$tool" ] || bin="$root/build/test/bin"
fi
if [ ${#cases[@]} -eq 0 ]; then
  if [ $batch -eq 1 ]; then cases=(mp3 wav wma amr m4a); else cases=($(seq 0 17) hd-8 mp3 wav wma amr m4a); fi
fi
render="$bin/engine_render"
if [ ! -x "$render" ]; then
  echo "engine_render not found in $bin (run ./test.sh or build the target engine_render, or give --bin)" >&2
  exit 1
fi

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
# clip normalised to the output size and rate first (as the engine does),
# then xfade and acrossfade; -s, -r and -vf move into the graph.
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
    graph+="[$i:v]$(fit_filter 1280 720 "${size%x*}" "${size#*x}" ""),fps=$rate,format=yuv420p,settb=AVTB[v$i];"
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
probe_size() { ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$1"; }
# What a file holds: container (the muxer's name from the ffmpeg options),
# picture codec and size, sound codec.
describe() {
  local f=$1 fmt=$2 v a
  v=$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height -of csv=p=0:s=x "$f" | head -1 | sed 's/x\([0-9]*\)x\([0-9]*\)$/ \1x\2/')
  a=$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 "$f" | head -1)
  echo "$fmt${v:+ $v}${a:+ $a}"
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
# A fourth argument is put before the pick: for the engine's joins the
# parts are played one after another through -stream_loop, whose
# timestamps jump at each turn, so the source's pictures are renumbered at
# their own rate first and the reference does not drift against the join.
# ffmpeg's joins are measured against what it reads itself, the concat
# demuxer's pictures, through the same fps filter.
psnr_of() {
  local out=$1 side=$3 renumber=${4:-} size w h rate fit pick
  local -n src=$2
  size=$(probe_size "$out")
  [ -n "$size" ] || { echo -; return; }
  w=${size%x*}; h=${size#*x}
  rate=$(ffprobe -v error -select_streams v:0 -show_entries stream=avg_frame_rate -of csv=p=0 "$out" | head -1)
  [ -n "$rate" ] && [ "$rate" != 0/0 ] || rate=25
  fit=$(fit_filter "$src_w" "$src_h" "$w" "$h" "$out_aspect")
  pick="fps=$rate"
  # 0.1 ms earlier: a picture due exactly at a middle goes to that frame.
  [ "$side" = engine ] && pick="setpts=PTS-0.0001/TB,fps=$rate"
  ffmpeg -nostdin -v error "${src[@]}" -i "$out" -lavfi \
    "[0:v]$renumber$pick,$fit,format=yuv420p,setsar=1[ref];[1:v]scale=$w:$h,format=yuv420p,setsar=1[o];[o][ref]psnr=stats_file=-" \
    -f null - 2>/dev/null |
    awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^psnr_avg:/) { v = substr($i, 10); if (v == "inf") v = 100; s += v; n++ } }
         END { if (n) printf "%.2f", s / n; else printf "-" }'
}
peak_mb() { awk '{ printf "%.0f", $1 / 1024 }' "$1"; }

now() { date +%s.%N; }
load_line() { echo "load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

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
  printf '%-8s %11s %9s %7s %7s %7s   (%d files of %d min, %d paired runs)\n' \
    export soundshift ffmpeg ratio min max "$files" "$minutes" "$runs"
  for c in "${cases[@]}"; do
    read -r -a ff <<<"$(export_ffmpeg_args "$c")"
    ours=() theirs=() ratios=()
    for ((i = 0; i < runs; i++)); do
      for side in $([ $((i % 2)) -eq 0 ] && echo "ours ffmpeg" || echo "ffmpeg ours"); do
        rm -rf "$work/out" && mkdir -p "$work/out"
        t0=$(now)
        if [ "$side" = ours ]; then
          "$tool" "$c" --out "$work/out" "${songs[@]}" >"$work/batch.log" 2>&1 || {
            tail -3 "$work/batch.log" >&2; exit 1; }
          te=$(awk -v a="$t0" -v b="$(now)" 'BEGIN { print b - a }')
        else
          for f in "${songs[@]}"; do
            ffmpeg -nostdin -v error -y -i "$f" "${ff[@]}" "$work/out/$(basename "$f" .mp3).$c"
          done
          tf=$(awk -v a="$t0" -v b="$(now)" 'BEGIN { print b - a }')
        fi
      done
      ours+=("$te")
      theirs+=("$tf")
      ratios+=("$(awk -v e="$te" -v f="$tf" 'BEGIN { print e / f }')")
    done
    e=$(printf '%s\n' "${ours[@]}" | median)
    f=$(printf '%s\n' "${theirs[@]}" | median)
    r=$(printf '%s\n' "${ratios[@]}" | median)
    lo=$(printf '%s\n' "${ratios[@]}" | sort -g | head -1)
    hi=$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)
    printf '%-8s %11.3f %9.3f %7.3f %7.3f %7.3f\n' "$c" "$e" "$f" "$r" "$lo" "$hi"
  done
  exit 0
fi

echo "before: $(load_line)"
printf '%-12s %8s %8s %6s %6s %6s %5s %5s %10s %10s %6s %6s %6s %5s %11s  %s\n' case engine_s ffmpeg_s \
  ratio min max e_MB f_MB e_bytes f_bytes e_psnr f_psnr idle first load writes
for c in "${cases[@]}"; do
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
    make_hd_clip
    inputs=("$hd_clip")
    ff_inputs=(-i "$hd_clip")
    src_input=(-i "$hd_clip")
    src_w=1920 src_h=1080
    plan=${c#hd-}
  elif [[ "$c" =~ ^join([0-9]+)(:(.*))?$ ]]; then
    n=${BASH_REMATCH[1]}
    plan=${BASH_REMATCH[3]:-12:Mp4Profile=31}
    make_join_clips "$n"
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
    make_xjoin_clips
    inputs=("$work/xjoin1.mp4+43:1" "$work/xjoin2.mp4+27:1" "$work/xjoin3.mp4")
    src_input=()
  fi
  if [[ "$plan" =~ ^[0-9]+(:.*)?$ ]]; then
    c_code=$plan
    code=${c_code%%:*}
    sets=()
    for s in $(settings_for "$code"); do sets+=(--set "$s"); done
    if [[ $c_code == *:* ]]; then
      IFS=, read -ra pairs <<<"${c_code#*:}"
      for p in "${pairs[@]}"; do sets+=(--set "$p"); done
    fi
    engine=("$render" --format "$code" "${sets[@]}")
    mapfile -t ff < <("$render" --format "$code" "${sets[@]}" --ffmpeg-args)
    if [ "${ff[0]:-}" != "-f" ]; then
      echo "format $c: ${ff[*]}" >&2
      continue
    fi
    for ((j = 0; j < ${#ff[@]}; j++)); do
      [ "${ff[$j]}" = "-aspect" ] && out_aspect=$(aspect_value "${ff[$((j + 1))]}")
    done
    # The engine fits the picture into the output size, before the picture
    # filter; ffmpeg's -s would stretch it, after the filter. ffmpeg picks
    # each output frame's picture by its fps filter, which differs from the
    # engine's pick only for a picture due exactly at an output frame's
    # middle (see psnr_of); each side's PSNR is taken against its own pick.
    if [[ "$c" != xjoin* ]]; then
      rate=""
      for ((j = 0; j < ${#ff[@]}; j++)); do
        [ "${ff[$j]}" = "-r" ] && rate=",fps=${ff[$((j + 1))]}"
      done
      for ((j = 0; j < ${#ff[@]}; j++)); do
        if [ "${ff[$j]}" = "-s" ]; then
          size=${ff[$((j + 1))]}
          fit=$(fit_filter "$src_w" "$src_h" "${size%x*}" "${size#*x}" "$out_aspect")$rate
          unset 'ff[j]' 'ff[j+1]'
          ff=("${ff[@]}")
          vf=-1
          for ((i = 0; i < ${#ff[@]}; i++)); do [ "${ff[$i]}" = "-vf" ] && vf=$i; done
          if [ $vf -ge 0 ]; then
            ff[$((vf + 1))]="$fit,${ff[$((vf + 1))]}"
          else
            ff+=(-vf "$fit")
          fi
          break
        fi
      done
    fi
    [[ "$c" == xjoin* ]] && xjoin_ffmpeg
  else
    read -r -a engine_extra <<<"$(export_engine_args "$c")"
    engine=("$render" "${engine_extra[@]}")
    read -r -a ff <<<"$(export_ffmpeg_args "$c")"
    inputs=("$sound_clip")
    ff_inputs=(-i "$sound_clip")
    src_input=()
  fi
  engine_times=() ffmpeg_times=() ratios=() idles=() firsts=() engine_mem=() ffmpeg_mem=()
  for ((i = 0; i < runs; i++)); do
    # Alternate who goes first, so a change of load weighs on both alike.
    for side in $([ $((i % 2)) -eq 0 ] && echo "engine ffmpeg" || echo "ffmpeg engine"); do
      t0=$(now)
      if [ "$side" = engine ]; then
        /usr/bin/time -f %M -o "$work/engine.mem" \
          "${engine[@]}" --out "$work/engine.out" "${inputs[@]}" >"$work/engine.log" 2>"$work/engine.err" || {
          tail -1 "$work/engine.log" >&2; exit 1; }
        te=$(awk -v a="$t0" -v b="$(now)" 'BEGIN { print b - a }')
      else
        /usr/bin/time -f %M -o "$work/ffmpeg.mem" \
          ffmpeg -nostdin -v error -y "${ff_inputs[@]}" "${ff[@]}" "$work/ffmpeg.out"
        tf=$(awk -v a="$t0" -v b="$(now)" 'BEGIN { print b - a }')
      fi
    done
    # The last pair's outputs are measured below.
    [ $i -lt $((runs - 1)) ] && rm -f "$work/engine.out" "$work/ffmpeg.out"
    engine_mem+=("$(peak_mb "$work/engine.mem")")
    ffmpeg_mem+=("$(peak_mb "$work/ffmpeg.mem")")
    engine_times+=("$te")
    ffmpeg_times+=("$tf")
    ratios+=("$(awk -v e="$te" -v f="$tf" 'BEGIN { print e / f }')")
    waited=$(sed -n 's/^engine: picture encoder waited \([0-9.]*\) s.*/\1/p' "$work/engine.err" | tail -1)
    [ -n "$waited" ] && idles+=("$(awk -v w="$waited" -v t="$te" 'BEGIN { print 100 * w / t }')")
    first=$(sed -n 's/^engine: first progress \([0-9.]*\) s.*/\1/p' "$work/engine.err" | head -1)
    [ -n "$first" ] && firsts+=("$first")
  done
  e=$(printf '%s\n' "${engine_times[@]}" | median)
  f=$(printf '%s\n' "${ffmpeg_times[@]}" | median)
  r=$(printf '%s\n' "${ratios[@]}" | median)
  lo=$(printf '%s\n' "${ratios[@]}" | sort -g | head -1)
  hi=$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)
  idle=-
  [ ${#idles[@]} -gt 0 ] && idle=$(printf '%.1f%%' "$(printf '%s\n' "${idles[@]}" | median)")
  firstp=-
  [ ${#firsts[@]} -gt 0 ] && firstp=$(printf '%.2f' "$(printf '%s\n' "${firsts[@]}" | median)")
  em=$(printf '%s\n' "${engine_mem[@]}" | median)
  fm=$(printf '%s\n' "${ffmpeg_mem[@]}" | median)
  eb=$(stat -c %s "$work/engine.out")
  fb=$(stat -c %s "$work/ffmpeg.out")
  ep=- fp=-
  if [ ${#src_input[@]} -gt 0 ]; then
    ep=$(psnr_of "$work/engine.out" src_input engine "$src_renumber")
    if [ -n "$src_renumber" ]; then
      fp=$(psnr_of "$work/ffmpeg.out" ff_inputs ffmpeg)
    else
      fp=$(psnr_of "$work/ffmpeg.out" src_input ffmpeg)
    fi
  fi
  muxer=?
  for ((j = 0; j < ${#ff[@]}; j++)); do [ "${ff[$j]}" = "-f" ] && muxer=${ff[$((j + 1))]}; done
  writes=$(describe "$work/engine.out" "$muxer")
  rm -f "$work/engine.out" "$work/ffmpeg.out"
  load_span="$load_from-$(cut -d' ' -f1 /proc/loadavg)"
  printf '%-12s %8.3f %8.3f %6.3f %6.3f %6.3f %5.0f %5.0f %10s %10s %6s %6s %6s %5s %11s  %s\n' "$c" "$e" "$f" \
    "$r" "$lo" "$hi" "$em" "$fm" "$eb" "$fb" "$ep" "$fp" "$idle" "$firstp" "$load_span" "$writes"
done
echo "after: $(load_line)"
