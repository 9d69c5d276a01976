#pragma once
// The engine's named lists: compressors that exist in this build, our own
// system profiles, and the RealMedia profiles found in a folder.

#include <string>
#include <vector>

struct ProfileEntry
{
    std::string name;
    bool audioOnly = false;
};

std::vector<std::string> videoCompressorNames();
std::vector<std::string> audioCompressorNames();
const std::vector<ProfileEntry>& systemProfiles();
// Reads the RealMedia profiles of `folder`; an unreadable folder gives the built-in ones.
std::vector<std::string> loadRealMediaProfiles(const std::string& folder);
