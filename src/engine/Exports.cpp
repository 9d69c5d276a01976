/*
 * Every audio export planner here returns false with the same reason through notYet, and none of
 * them touches the spec.
 */
#include "Exports.h"

namespace {
// Sets only the reason text.
bool notYet(std::string& why)
{
    why = "audio export is not available";
    return false;
}
} // namespace

bool planMp3Export(int, int, OutputSpec&, std::string& why) { return notYet(why); }
bool planWavExport(int, int, int, OutputSpec&, std::string& why) { return notYet(why); }
bool planWmaExport(const EngineSettings&, OutputSpec&, std::string& why) { return notYet(why); }
bool planAmrExport(OutputSpec&, std::string& why) { return notYet(why); }
bool planM4aExport(const std::string&, const std::string&, const std::string&, OutputSpec&,
                   std::string& why)
{
    return notYet(why);
}
