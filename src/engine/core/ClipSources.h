#pragma once
// One clip of the timeline, decoded, trimmed and normalised to the render's
// format: pictures as yuv420p frames at the output size and a constant
// frame rate, sound as float planar samples at the output rate and layout.

#include "AudioClipSource.h"
#include "DecoderRelay.h"
#include "FramePools.h"
#include "PictureScaler.h"
#include "PictureWorkers.h"
#include "VideoClipSource.h"
