#pragma once
// The engine's output settings as typed values, the rules that turn the
// windows' values (indices, numbers, unparsed box texts) into them, and the
// plan of the file each output format code writes.
//
// Every value arrives as text and is read in the C locale. A text the engine
// cannot use (no number, outside the range below, a profile file it cannot
// read) leaves the setting unchanged and applySetting answers false. Values
// inside the range that an encoder cannot take are moved to the nearest one it
// can when the output is planned (EncoderRules.h), never refused.
//
// member                    type    valid values                    default
// OutputFormat              int     0..17 (codes below)             12
// OutputWidth, OutputHeight int     0..4096 pixels, 0 = source      0
// ColorDepth                int     1..32 (stored; output is 24-bit) 24
// MpegScale16x9             flag    true/false or a number, 0 = off off
// MpegFrameRate             double  1..120 fps                      23.976
// MpegAudioSampleRate       int     8000..96000 Hz                  44100
// MpegAudioBitRate          int     8000..640000 bit/s              224000
// MpegAudioChannels         int     1..2                            2
// MpegVideoBitRate          int     16000..50000000 bit/s           4600000
// UseVideoCompressor        flag                                    off
// UseAudioCompressor        flag                                    off
// VideoCompressorIndex      int     a position in videoCompressors() 0
// AudioCompressorIndex      int     a position in audioCompressors() 0
// ProfileFile               text    a readable profile file (ProfileFiles.h)  ""
// ProfileIndex              int     a position in systemProfiles()  0
// QuickTimeVideoCompressor  int     0..9 (list below)               8
// QuickTimeAudioCompressor  int     0..6 (list below)               0
// QuickTimeAudioChannels    int     0 mono, 1 stereo                1
// QuickTimeAudioSampleRate  int     8000..96000 Hz; 8..96 is read as kHz  44100
// RealMediaFolder           text    any (the folder of *.rmp profiles) ""
// RealMediaProfile          int     a position in the folder's profiles 0
// Mp4Profile                int     0..43 (ipodPresets())           0
// PspProfile                int     0..10 (pspPresets())            0
// FlvVideoBitRate, SwfVideoBitRate      int  16000..50000000 bit/s  512000
// FlvAudioBitRate, SwfAudioBitRate      int  8000..320000 bit/s     128000
// FlvAudioChannels, SwfAudioChannels    int  1..2                   2
// FlvAudioSampleRate, SwfAudioSampleRate int 8000..48000 Hz         44100
// ThreeGpVideoCodec         int     0 MPEG-4, 1 H.263               0
// ThreeGpAudioCodec         int     0 AAC, 1 AMR-NB                 0
// ThreeGpVideoBitRate       int     16000..10000000 bit/s           190000
// ThreeGpAudioSampleRate    int     8000..48000 Hz (AAC only)       22050
// GifWidth, GifHeight       int     16..4096 pixels                 320, 240
// GifMaxColors              int     4..256                          256
// GifQuantizer              int     0 simple, 1 octree, 2 median cut 1
// GifLoop                   int     -1 play once, 0 forever, n repeats (..65535) -1
// GifQuality                int     0 or 1 (dithering on)           1
// MobileInputMode, MobileInputOption int  16-bit integer            0
//   (stored only: our demuxers recognise AMR and 3GP inputs themselves, so
//   they change nothing in decoding)
//
// Output format codes and what they write (muxer, video, audio):
//  0 VCD PAL    vcd   mpeg1video 352x288 25 fps 1150 kbit/s CBR, mp2 44.1 kHz 224 kbit/s
//  1 VCD NTSC   vcd   mpeg1video 352x240 29.97 fps, the same
//  2 SVCD PAL   svcd  mpeg2video 480x576 25 fps 2040 kbit/s (max 2516), mp2 44.1 kHz 224 kbit/s
//  3 SVCD NTSC  svcd  mpeg2video 480x480 29.97 fps, the same
//  4 DVD PAL    dvd   mpeg2video 720x576 25 fps 6000 kbit/s (max 9000), ac3 48 kHz 448 kbit/s
//  5 DVD NTSC   dvd   mpeg2video 720x480 29.97 fps, the same
//  6 MPEG1      mpeg  mpeg1video, mp2: OutputWidth/Height and the Mpeg... members
//  7 MPEG2      vob   mpeg2video, mp2: the same
//     0-5 are shown at 4:3 (their pixels are not square), or at 16:9 with
//     MpegScale16x9; 6 and 7 have square pixels, or show at 16:9 with
//     MpegScale16x9 when an output size is given.
//  8 AVI        avi   by default mpeg4 at 2 Mbit/s and MP3 (libmp3lame) 128 kbit/s
//                     44.1 kHz stereo; the compressor at VideoCompressorIndex /
//                     AudioCompressorIndex when UseVideoCompressor /
//                     UseAudioCompressor is on. OutputWidth/Height, source rate.
//  9 WMV        asf   wmv2 + wmav2 (stand-ins for WMV 9 / WMA 9, which FFmpeg
//                     cannot write), sized and rated by a profile: the one of
//                     ProfileFile or of ProfileIndex, whichever was set last
//                     (ProfileIndex 0 when neither was set).
// 10 MOV        mov   QuickTimeVideoCompressor: 0 Animation qtrle, 1 BMP ->
//                     uncompressed RGB (rawvideo rgb24), 2 Component Video ->
//                     rawvideo uyvy422, 3 H.261 h261, 4 H.263 h263, 5 H.264
//                     libx264, 6 JPEG mjpeg, 7 MPEG-4 mpeg4, 8 Sorenson 3 ->
//                     libx264 (no Sorenson 3 encoder exists; it is an H.264
//                     relative), 9 Sorenson svq1. QuickTimeAudioCompressor:
//                     0 pcm_s24be, 1 pcm_s32be, 2 pcm_alaw, 3 adpcm_ima_qt,
//                     4/5 MACE 3:1/6:1 -> adpcm_ima_qt (no MACE encoder exists),
//                     6 pcm_mulaw. OutputWidth/Height, source rate.
// 11 RMVB       rm    rv20 + ac3 (stand-ins for RealVideo/cook; the rm muxer
//                     takes nothing else), sized and rated by the RealMedia profile.
// 12 MP4        mp4   the iPod preset of Mp4Profile (mpeg4 or libx264
//                     baseline), AAC 44.1 kHz stereo.
// 13 PSP        psp   the PSP preset of PspProfile, AAC 48 kHz stereo.
// 14 FLV        flv   flv1 (Sorenson Spark) + MP3 at 11.025/22.05/44.1 kHz,
//                     Flv... members, OutputWidth/Height, source rate.
// 15 3GP        3gp   mpeg4 or h263 (standard sizes only) at
//                     ThreeGpVideoBitRate, OutputWidth/Height, source rate;
//                     AAC 64 kbit/s stereo at ThreeGpAudioSampleRate, or
//                     AMR-NB 8 kHz mono 12.2 kbit/s.
// 16 SWF        swf   flv1 + MP3 at 11.025/22.05/44.1 kHz, Swf... members.
// 17 GIF        gif   GifWidth x GifHeight at 10 fps, no sound; a palette of
//                     at most GifMaxColors per frame (libavfilter palettegen /
//                     paletteuse): quantizer 0 first cuts each pixel to 3-3-2
//                     bits, 1 and 2 use the median-cut palette; GifQuality 1
//                     dithers (sierra2_4a), 0 does not. GifLoop goes to the
//                     gif muxer's loop option (-1 once, 0 forever).
// Sizes given are made whole, then even (or as the encoder needs; GIF keeps
// odd sizes), and each size written other than given is told in the plan's
// adjustments; 0 means the first video clip's size (of the first clip at
// least 16x16).

#include "OutputPlan.h"
#include "ProfileFiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct EngineSettings
{
    int OutputFormat = 12;
    int OutputWidth = 0;   // 0 = keep the source size
    int OutputHeight = 0;
    // The sizes as given, fractions kept ("320.5" is stored above as 320),
    // so that the plan can tell a size written other than given.
    double OutputWidthGiven = 0;
    double OutputHeightGiven = 0;
    int ColorDepth = 24;

    bool MpegScale16x9 = false;
    double MpegFrameRate = 23.976;
    int MpegAudioSampleRate = 44100;
    int MpegAudioBitRate = 224000;
    int MpegAudioChannels = 2;
    int MpegVideoBitRate = 4600000;

    bool UseVideoCompressor = false;
    bool UseAudioCompressor = false;
    int VideoCompressorIndex = 0;
    int AudioCompressorIndex = 0;

    std::string ProfileFile;
    ProfileEntry profileFromFile;    // the profile read from ProfileFile
    int ProfileIndex = 0;
    bool profileFileIsCurrent = false; // ProfileFile was set after ProfileIndex

    int QuickTimeVideoCompressor = 8;
    int QuickTimeAudioCompressor = 0;
    int QuickTimeAudioChannels = 1;
    int QuickTimeAudioSampleRate = 44100;

    std::string RealMediaFolder;
    int RealMediaProfile = 0;

    int Mp4Profile = 0;
    int PspProfile = 0;

    int FlvAudioBitRate = 128000;
    int FlvAudioChannels = 2;
    int FlvAudioSampleRate = 44100;
    int FlvVideoBitRate = 512000;

    int ThreeGpVideoCodec = 0;
    int ThreeGpAudioCodec = 0;
    int ThreeGpVideoBitRate = 190000;
    int ThreeGpAudioSampleRate = 22050;

    int SwfAudioBitRate = 128000;
    int SwfAudioChannels = 2;
    int SwfAudioSampleRate = 44100;
    int SwfVideoBitRate = 512000;

    int GifWidth = 320;
    int GifHeight = 240;
    double GifWidthGiven = 320;
    double GifHeightGiven = 240;
    int GifMaxColors = 256;
    int GifQuantizer = 1;
    int GifLoop = -1;
    int GifQuality = 1;

    int16_t MobileInputMode = 0;
    int16_t MobileInputOption = 0;
};

// Stores one setting given as text (C locale). Answers false, leaving the
// setting unchanged, for an unknown name or a text that cannot be used.
bool applySetting(EngineSettings& settings, std::string_view name, std::string_view text);

// Whether the output format of `settings` can take `text` for the member
// `name`: a number within the member's range above and among what the
// format's encoders hold at all (EncoderRules.h). A value they hold but move
// for another setting's sake fits; the plan's adjustments tell of it. When
// the member has a range, `takes` says what it takes ("11025, 22050 or
// 44100"), whether the text fits or not.
bool settingFits(const EngineSettings& settings, std::string_view name, std::string_view text,
                 std::string& takes);

// The current value of a setting as text; nullopt for an unknown name.
std::optional<std::string> settingText(const EngineSettings& settings, std::string_view name);

// Plans the output of a render with these settings. Answers false with a
// reason when the output format code cannot be written.
bool resolveOutputPlan(const EngineSettings& settings, OutputPlan& plan, std::string& why);

// The profile a WMV render uses (see code 9 above).
ProfileEntry currentWmvProfile(const EngineSettings& settings);
