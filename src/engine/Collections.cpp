/*
 * Every function here returns an empty list, and systemProfiles returns a reference to one static
 * empty vector.
 */
#include "Collections.h"

std::vector<std::string> videoCompressorNames() { return {}; }
std::vector<std::string> audioCompressorNames() { return {}; }
const std::vector<ProfileEntry>& systemProfiles()
{
    static const std::vector<ProfileEntry> none;
    return none;
}
std::vector<std::string> loadRealMediaProfiles(const std::string&) { return {}; }
