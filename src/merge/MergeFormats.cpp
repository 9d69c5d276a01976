/*
 * Gives each format button of the merge window its output extension and Save-dialog filter pair,
 * and supplies the Save dialog's starting pair and the Open dialog's Add Files filters.
 * saveFormats() builds its list once, on first use, in the order of fmt::buttons(), so that
 * saveFormat() can be indexed with the same index the window gives a button.
 */
#include "merge/MergeFormats.h"

#include "convert/ConverterVariant.h"
#include "convert/FormatTable.h"

namespace merge {

namespace {

// The patterns keep their mixed case: "*.avi", "*.wmv", "*.gif" in lower
// case, the others upper (the dialog matches both cases anyway).
const SaveFormat Table[] = {
    {"GlossButton11", "avi", "AVI Files (*.AVI)", "*.avi"},
    {"GlossButton13", "wmv", "WMV Files (*.WMV)", "*.wmv"},
    {"GlossButton1", "mp4", "MP4 Files (*.MP4)", "*.MP4"},
    {"GlossButton14", "mpg", "MPEG Files (*.MPG)", "*.MPG"},
    {"GlossButton17", "mpg", "MPEG Files (*.MPG)", "*.MPG"},
    {"GlossButton15", "mov", "MOV Files (*.MOV)", "*.MOV"},
    {"GlossButton22", "3gp", "3GP Files (*.3GP)", "*.3GP"},
    {"GlossButton21", "flv", "FLV Files (*.FLV)", "*.FLV"},
    {"GlossButton26", "rmvb", "RMVB Files (*.RMVB)", "*.RMVB"},
    {"GlossButton20", "mp4", "MP4 Files (*.MP4)", "*.MP4"},
    {"GlossButton19", "mp4", "MP4 Files (*.MP4)", "*.MP4"},
    {"GlossButton25", "swf", "SWF Files (*.SWF)", "*.SWF"},
    {"GlossButton18", "mpg", "MPEG Files (*.MPG)", "*.MPG"},
    {"GlossButton16", "mpg", "MPEG Files (*.MPG)", "*.MPG"},
    {"GlossButton27", "mpg", "MPEG Files (*.MPG)", "*.MPG"},
    {"GlossButton23", "gif", "GIF Files (*.GIF)", "*.gif"},
};

} // namespace

// The list is built on the first call and kept; the language makes that first initialization run
// once, even with callers on several threads, and every later call returns the same list.
const QList<SaveFormat>& saveFormats()
{
    // Ordered like the buttons themselves, whatever order the table above has.
    static const QList<SaveFormat> ordered = [] {
        QList<SaveFormat> out;
        // A button with no entry in Table adds nothing, and a button named twice would add two, so
        // a list index equals the button's index only while each button has exactly one entry.
        for (const fmt::ButtonInfo& b : fmt::buttons())
            for (const SaveFormat& f : Table)
                if (QLatin1String(f.button) == QLatin1String(b.name))
                    out << f;
        return out;
    }();
    return ordered;
}

const SaveFormat* saveFormat(int buttonIndex)
{
    const QList<SaveFormat>& all = saveFormats();
    // An index below 0 or at or past the list's size, such as -1, gives nullptr rather than an
    // entry.
    return buttonIndex >= 0 && buttonIndex < all.size() ? &all[buttonIndex] : nullptr;
}

FileFilter wmvSaveFilter()
{
    return {QStringLiteral("WMV Files (*.WMV)"), QStringLiteral("*.wmv")};
}

QList<FileFilter> addFilesFilters()
{
    return videoAddFilter(QStringLiteral("*.mov; *.mp4;*.dat; *.m4v; *.flv; *.3gp; *.mpg; *.avi; *.wmv; *.asf; "
                                         "*.jpg; *.bmp; *.gif; *.rm; *.rmvb;*.vob"),
                          QStringLiteral("JPEG Files (*.JPG)"));
}

} // namespace merge
