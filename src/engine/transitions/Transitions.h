#pragma once
// The transition effects. Each draws one output frame from two input frames
// and a progress from 0 (all A) to 1 (all B), on the pipeline's frame format:
// planar 8-bit YUV 4:2:0 (or 4:4:4), all three frames of the same size and kind.

#include <cstdint>
#include <string>
#include <vector>

struct YuvFrameRef
{
    int width = 0;
    int height = 0;
    uint8_t* data[3] = {nullptr, nullptr, nullptr};   // Y, U, V
    int linesize[3] = {0, 0, 0};
    int chromaShift = 1;   // 1: U and V at half width and height (4:2:0); 0: full (4:4:4)
};

// The 70 effect names; an effect's number is its position here.
const std::vector<std::string>& transitionNames();

// Draws effect `number` at `progress` into out. Answers false for a number
// outside the list or frames of unequal size; out may alias neither input.
bool composeTransition(int number, const YuvFrameRef& a, const YuvFrameRef& b, double progress,
                       YuvFrameRef& out);
