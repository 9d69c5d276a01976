/*
 * Stub transitions: no names are listed, and every compose request reports failure.
 */
#include "Transitions.h"

const std::vector<std::string>& transitionNames()
{
    static const std::vector<std::string> names;
    return names;
}

bool composeTransition(int, const YuvFrameRef&, const YuvFrameRef&, double, YuvFrameRef&)
{
    return false;
}
