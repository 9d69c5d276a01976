/*
 * Answers the settings step's four queries from in-memory tables instead of a panel. A test builds
 * a MapSettings, usually from defaults(), changes only the entries it cares about, and hands it to
 * the step. No lookup fails: an unknown control gives index -1, an empty text and an unticked box.
 * So a test that leaves out an entry sees the same answers as an empty control.
 */
#pragma once
// A settings source from plain maps, holding the panel's defaults, for
// driving the settings step without a window.

#include "convert/SettingsStep.h"

#include <QHash>
#include <QSet>

struct MapSettings : SettingsSource
{
    // defaults() never sets this, so a default source reports tab 2 until a test overwrites it.
    int tab = 2;
    QHash<QString, int> indexes;
    QHash<QString, QString> texts;
    QSet<QString> ticked;

    int currentTab() const override { return tab; }
    int index(const QString& c) const override { return indexes.value(c, -1); }
    QString text(const QString& c) const override { return texts.value(c); }
    bool checked(const QString& c) const override { return ticked.contains(c); }

    // The panel right after loading, with the given engine-filled entries selected.
    static MapSettings defaults()
    {
        MapSettings s;
        // Stores a list control's selected index and its shown text under one name, so index() and
        // text() agree for that control.
        auto list = [&s](const char* name, int index, const char* text) {
            s.indexes.insert(QString::fromLatin1(name), index);
            s.texts.insert(QString::fromLatin1(name), QString::fromLatin1(text));
        };
        list("cboMpegType", 0, "VCD PAL");
        list("cboMpegFrameRate", 0, "23.976");
        list("cboaudiosamplerate", 1, "44100");
        list("cboqtvideocomp", 8, "Sorenson3 Codec");
        list("cboqtaudiocomp", 0, "24BitFormat");
        list("cboqtaudiochannel", 1, "Stereo");
        list("cbo3gpvideocodec", 0, "MPEG4");
        list("cbo3gpaudiocodec", 0, "AAC");
        list("cbowmv9", 0, "Windows Media Video 9 for Dial-up Modems (28,8 kbps)");
        list("cboipodprofile", 0, "MPEG-4/320x240/25FPS/256Kbit/AAC/48Kbit");
        list("cbopspprofile", 0, "MPEG-4/320x240/29.97FPS/256Kbit/AAC/48Kbit");
        // Text boxes get only a text, so index() for any of them stays -1.
        const std::pair<const char*, const char*> boxes[] = {
            {"txtAudioBitRate", "224000"},   {"txtVideoBitRate", "4600000"},
            {"txtMPEGAudioChannel", "2"},    {"txtmpegwidth", "320"},
            {"txtmpegheight", "240"},        {"txtqtaudiosamplerate", "44100"},
            {"txtflvvideobitrate", "512000"}, {"txtflvwidth", "320"},
            {"txtflvheight", "240"},         {"txtflvaudiobitrate", "128000"},
            {"txtflvaudiochannel", "2"},     {"txtflvaudiosamplerate", "44100"},
            {"txt3gpvideobitrate", "190000"}, {"txt3gpaudiosamplerate", "22050"},
            {"txt3gpwidth", "176"},          {"txt3gpheight", "144"},
            {"txtswfvideobitrate", "512000"}, {"txtswfwidth", "320"},
            {"txtswfheight", "240"},         {"txtswfaudiobitrate", "128000"},
            {"txtswfaudiochannel", "2"},     {"txtswfaudiosamplerate", "44100"},
            {"txtgifwidth", "320"},          {"txtgifheight", "240"},
            {"txtgifmaxcolor", "256"},       {"txtgifloop", "-1"},
            {"txtGIFQuantizer", "1"}};
        for (const auto& [name, text] : boxes)
            s.texts.insert(QString::fromLatin1(name), QString::fromLatin1(text));
        // The only box ticked by default; checked() answers false for every other name.
        s.ticked.insert(QStringLiteral("chkimprove"));
        return s;
    }
};
