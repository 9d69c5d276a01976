/*
 * Builds the descriptions that the shared converter window reads for each program. videoAddFilter
 * lays out the Open dialog's fixed list of video and picture filters. Only the "All Video Formats"
 * pattern and the JPEG entry's caption are passed in. splicerAddFilter fills those in for splicer,
 * and splicerConverter keeps every ConverterVariant default except that filter. oneWindowConverter
 * derives file names from the program name and turns off window mode, length probing and the
 * refused-file report.
 */
#include "ConverterVariant.h"

QList<FileFilter> videoAddFilter(const QString& allVideoPattern, const QString& jpegCaption)
{
    return {
        {QStringLiteral("All Video Formats"), allVideoPattern},
        {QStringLiteral("QuickTime (*.MOV)"), QStringLiteral("*.mov")},
        {QStringLiteral("MP4 Files (*.MP4)"), QStringLiteral("*.mp4")},
        {QStringLiteral("3GP Files (*.3GP)"), QStringLiteral("*.3gp")},
        {QStringLiteral("MPG Files (*.MPG)"), QStringLiteral("*.mpg")},
        {QStringLiteral("FLV Files (*.FLV)"), QStringLiteral("*.flv")},
        {QStringLiteral("AVI Files (*.AVI)"), QStringLiteral("*.avi")},
        {QStringLiteral("WMV Files (*.WMV)"), QStringLiteral("*.wmv")},
        {QStringLiteral("ASF Files (*.ASF)"), QStringLiteral("*.asf")},
        {QStringLiteral("VOB Files (*.vob)"), QStringLiteral("*.VOB")},
        {QStringLiteral("Real Media (*.RM)"), QStringLiteral("*.RM")},
        {QStringLiteral("Real Media Files (*.RMVB)"), QStringLiteral("*.rmvb")},
        {jpegCaption, QStringLiteral("*.jpg")},
        {QStringLiteral("Bitmap Files (*.BMP)"), QStringLiteral("*.bmp")},
        {QStringLiteral("All File (*.*)"), QStringLiteral("*.*")},
    };
}

QList<FileFilter> splicerAddFilter()
{
    return videoAddFilter(QStringLiteral("*.mov; *.mp4; *.flv; *.3gp; *.mpg; *.avi; *.wmv; *.asf; *.jpg; *.bmp; "
                                         "*.gif; *.rm; *.rmvb;*.vob"),
                          QStringLiteral("JPEG Files (*.JPEG)"));
}

ConverterVariant splicerConverter()
{
    ConverterVariant v;
    v.add.filters = splicerAddFilter();
    return v;
}

// Example: program "frameshift" gives background "frameshift-converter.png", icon "frameshift.png"
// and help file "frameshift-guide.html". add.filters stays empty, so the Open dialog keeps
// whatever filter the program set.
ConverterVariant oneWindowConverter(const QString& program, int widthTwips, Form2::Program about,
                                    const TitleLabel& title)
{
    ConverterVariant v;
    v.program = program;
    v.objectName = QStringLiteral("Form1");
    v.widthTwips = widthTwips;
    v.background = program + QStringLiteral("-converter.png");
    v.icon = program + QStringLiteral(".png");
    v.helpFile = program + QStringLiteral("-guide.html");
    v.about = about;
    v.title = title;
    v.secondAddButton = false;
    v.windowMode = false;
    v.aboutClosesOnFinish = true;
    v.add.probeLength = false;
    v.add.reportRefused = false;
    v.add.skipUnreadable = true;
    v.picker.objectName = QStringLiteral("Form4");
    v.picker.saveButtonName = QStringLiteral("Command2");
    v.picker.unloadOnSave = true;
    return v;
}
