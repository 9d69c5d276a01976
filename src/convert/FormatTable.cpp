/*
 * Holds the converter's format lookup tables as function-local statics that are built on the first
 * call and then returned by reference. Each button row names the tab it selects. For MPEG buttons
 * the row also gives an index into mpegTypes(), and its formatCode equals that index; every other
 * button carries its tab's own code. Both lookups scan buttons() in order and return -1 when
 * nothing matches, so callers must check before indexing.
 */
#include "convert/FormatTable.h"

namespace fmt {

const std::array<TabInfo, TabCount>& tabs()
{
    // Row order must match the Tab enum, because callers index this array with TabAvi, TabMpeg and
    // the rest. The MPEG row's -1 code leaves the choice to the MPEG type list.
    static const std::array<TabInfo, TabCount> table{{
        {"  To  AVI  ", "vkFrame1", 8, false, ".avi"},
        {"  To  MPEG  ", "vkFrame2", -1, true, ".mpg"},
        {"  To  WMV  ", "vkFrame3", 9, false, ".wmv"},
        {"To MOV (QuickTime)", "vkFrame4", 10, true, ".mov"},
        {"Real Media", "vkFrame5", 11, true, ".rmvb"},
        {"iPod", "vkFrame6", 12, true, ".mp4"},
        {"PSP", "vkFrame7", 13, true, ".mp4"},
        {"To FLV", "vkFrame8", 14, true, ".flv"},
        {"3GP", "vkFrame9", 15, true, ".3gp"},
        {"SWF", "vkFrame10", 16, true, ".swf"},
        {"Animated GIF", "vkFrame11", 17, true, ".gif"},
    }};
    return table;
}

const std::array<ButtonInfo, ButtonCount>& buttons()
{
    // Left edges step by the 600-twip button width from 1560; for example, MPG1, the fourth row,
    // sits at 1560 + 3 * 600 = 3360. The MP4 and iPod rows share TabIpod, code 12 and ".mp4", and
    // differ only in caption and profile label.
    static const std::array<ButtonInfo, ButtonCount> table{{
        {"GlossButton11", "AVI", 1560, TabAvi, -1, 8, ".avi", nullptr},
        {"GlossButton13", "WMV", 2160, TabWmv, -1, 9, ".wmv", nullptr},
        {"GlossButton1", "MP4", 2760, TabIpod, -1, 12, ".mp4", "MP4 Profile"},
        {"GlossButton14", "MPG1", 3360, TabMpeg, 6, 6, ".mpg", nullptr},
        {"GlossButton17", "MPG2", 3960, TabMpeg, 7, 7, ".mpg", nullptr},
        {"GlossButton15", "MOV", 4560, TabMov, -1, 10, ".mov", nullptr},
        {"GlossButton22", "3GP", 5160, TabThreeGp, -1, 15, ".3gp", nullptr},
        {"GlossButton21", "FLV", 5760, TabFlv, -1, 14, ".flv", nullptr},
        {"GlossButton26", "RMVB", 6360, TabRealMedia, -1, 11, ".rmvb", nullptr},
        {"GlossButton20", "iPod", 6960, TabIpod, -1, 12, ".mp4", "iPod Profile"},
        {"GlossButton19", "PSP", 7560, TabPsp, -1, 13, ".mp4", nullptr},
        {"GlossButton25", "SWF", 8160, TabSwf, -1, 16, ".swf", nullptr},
        {"GlossButton18", "VCD", 8760, TabMpeg, 0, 0, ".mpg", nullptr},
        {"GlossButton16", "SVCD", 9360, TabMpeg, 2, 2, ".mpg", nullptr},
        {"GlossButton27", "DVD", 9960, TabMpeg, 4, 4, ".mpg", nullptr},
        {"GlossButton23", "GIF", 10560, TabGif, -1, 17, ".gif", nullptr},
    }};
    return table;
}

const std::array<const char*, ButtonCount>& unmarkOrder()
{
    // Each of the sixteen names in buttons() appears here exactly once, in an order of its own.
    static const std::array<const char*, ButtonCount> order{
        "GlossButton11", "GlossButton1",  "GlossButton13", "GlossButton14",
        "GlossButton17", "GlossButton15", "GlossButton16", "GlossButton18",
        "GlossButton19", "GlossButton20", "GlossButton21", "GlossButton22",
        "GlossButton23", "GlossButton25", "GlossButton26", "GlossButton27"};
    return order;
}

int buttonIndexByName(const QString& name)
{
    // The comparison is exact and case-sensitive; the names are all distinct, so at most one row
    // can match.
    for (int i = 0; i < ButtonCount; ++i)
        if (name == QLatin1String(buttons()[size_t(i)].name))
            return i;
    return -1;
}

int buttonIndexByCaption(const QString& caption)
{
    // The captions are all distinct as well, so "iPod" finds only its own row and never "MP4".
    for (int i = 0; i < ButtonCount; ++i)
        if (caption == QLatin1String(buttons()[size_t(i)].caption))
            return i;
    return -1;
}

const std::array<const char*, 8>& mpegTypes()
{
    // Position is the format code, so the MPEG buttons' equal mpegTypeIndex and formatCode land on
    // the same entry: VCD's 0 is "VCD PAL" and DVD's 4 is "DVD PAL".
    static const std::array<const char*, 8> list{"VCD PAL",  "VCD NTSC", "SVCD PAL", "SVCD NTSC",
                                                 "DVD PAL",  "DVD NTSC", "MPEG1",    "MPEG2"};
    return list;
}

} // namespace fmt
