#!/usr/bin/env bash
# Speed of every output format and every audio export against the ffmpeg
# command line with the same encoders and settings.
#
# Makes a test clip with sound (640x480, 25 fps), then for each case runs
# engine_render and ffmpeg several times and prints the median wall times and
# their ratio (engine / ffmpeg; the goal is at most 1.0). Exports read a clip
# six times as long, since they only decode its sound. Video formats take
# the settings the converter window sends by default; the ffmpeg options come
# from engine_render --ffmpeg-args. Exports use the sound window's defaults.
#
#   bench/engine/compare.sh [--runs N] [--seconds S] [--bin DIR] [CASE...]
#   CASE = a format code 0..17, optionally with engine settings added as
#          CODE:Name=Value,... (e.g. 12:Mp4Profile=22), or mp3 wav wma amr m4a
#   default: every format code and every export
set -euo pipefail

runs=3
seconds=30
bin="$(cd "$(dirname "$0")/../.." && pwd)/build/release/bin"
cases=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --bin) bin=$2; shift 2 ;;
    *) cases+=("$1"); shift ;;
  esac
done
[ ${#cases[@]} -eq 0 ] && cases=($(seq 0 17) mp3 wav wma amr m4a)
render="$bin/engine_render"
if [ ! -x "$render" ]; then
  echo "engine_render not found in $bin (build it, or give --bin)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clip="$work/clip.mp4"
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=640x480:rate=25:duration=$seconds" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$seconds" \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 -shortest "$clip"
# Exports only decode the sound: a longer clip keeps start-up out of the figures.
sound_clip="$work/sound.mp4"
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=320x240:rate=25:duration=$((seconds * 6))" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$((seconds * 6))" \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 -shortest "$sound_clip"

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

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-6s %10s %10s %7s\n' case engine_s ffmpeg_s ratio
for c in "${cases[@]}"; do
  engine=() ff=()
  input="$clip"
  if [[ "$c" =~ ^[0-9]+(:.*)?$ ]]; then
    code=${c%%:*}
    sets=()
    for s in $(settings_for "$code"); do sets+=(--set "$s"); done
    if [[ $c == *:* ]]; then
      IFS=, read -ra pairs <<<"${c#*:}"
      for p in "${pairs[@]}"; do sets+=(--set "$p"); done
    fi
    engine=("$render" --format "$code" "${sets[@]}")
    mapfile -t ff < <("$render" --format "$code" "${sets[@]}" --ffmpeg-args)
    if [ "${ff[0]:-}" != "-f" ]; then
      echo "format $c: ${ff[*]}" >&2
      continue
    fi
    # The engine scales before the picture filter; ffmpeg's -s would scale after it.
    for ((i = 0; i < ${#ff[@]}; i++)); do
      if [ "${ff[$i]}" = "-vf" ]; then
        for ((j = 0; j < ${#ff[@]}; j++)); do
          if [ "${ff[$j]}" = "-s" ]; then
            ff[$((i + 1))]="scale=${ff[$((j + 1))]/x/:},${ff[$((i + 1))]}"
            unset 'ff[j]' 'ff[j+1]'
            ff=("${ff[@]}")
            break
          fi
        done
        break
      fi
    done
  else
    read -r -a engine_extra <<<"$(export_engine_args "$c")"
    engine=("$render" "${engine_extra[@]}")
    read -r -a ff <<<"$(export_ffmpeg_args "$c")"
    input="$sound_clip"
  fi
  engine_times=() ffmpeg_times=()
  for ((i = 0; i < runs; i++)); do
    t0=$(now)
    "${engine[@]}" --out "$work/engine.out" "$input" >"$work/engine.log" || {
      tail -1 "$work/engine.log" >&2; exit 1; }
    t1=$(now)
    ffmpeg -nostdin -v error -y -i "$input" "${ff[@]}" "$work/ffmpeg.out"
    t2=$(now)
    rm -f "$work/engine.out" "$work/ffmpeg.out"
    engine_times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')")
    ffmpeg_times+=("$(awk -v a="$t1" -v b="$t2" 'BEGIN { print b - a }')")
  done
  e=$(printf '%s\n' "${engine_times[@]}" | median)
  f=$(printf '%s\n' "${ffmpeg_times[@]}" | median)
  printf '%-6s %10.3f %10.3f %7.3f\n' "$c" "$e" "$f" "$(awk -v e="$e" -v f="$f" 'BEGIN { print e / f }')"
done
