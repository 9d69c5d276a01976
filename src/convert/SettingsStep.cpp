/*
 * Turns the shown settings tab into an ordered list of engine writes and sends them. `table()`
 * holds one step vector per tab. `holds()` decides the conditional steps from `cboMpegType`'s
 * index and `chkusewmv9`. `valueOf()` reads each step's control through a `SettingsSource` and
 * shapes it with `typed()`. `applySettings()` walks the steps, keeps the extension and resets the
 * size when no size step ran. `refusal()` runs `applySettings()` before judging the typed values
 * from `typedSettings()`, so the engine already holds them. `SettingsSnapshot` copies what those
 * steps read, so a later run sees the values of one moment.
 */
#include "convert/SettingsStep.h"

#include "convert/FormatTable.h"
#include "convert/SettingsLists.h"
#include "engine/IVideoEdit.h"

#include <QDir>
#include <array>
#include <optional>

namespace settings {

namespace {

// These are the `cboMpegType` indexes that enable the `When::Mpeg1` and `When::Mpeg2` steps. At
// any other index the MPEG tab sends only `MpegScale16x9`, `OutputFormat` (the list index itself,
// as Long) and the extension.
constexpr int Mpeg1Index = 6;
constexpr int Mpeg2Index = 7;

using S = Step;
using V = Value;
using T = Type;
using C = Collection;

// The table is built once, on the first call, as a function-local static, and is indexed by tab
// number. Within a tab, vector order is send order. The seventh field is the constant, so AVI's
// first step sends `qint16(8)` to `OutputFormat`.
const std::array<std::vector<Step>, fmt::TabCount>& table()
{
    static const std::array<std::vector<Step>, fmt::TabCount> t{{
        // 0 AVI: both lookups run whatever the compressor check boxes say.
        {
            S{"OutputFormat", V::Constant, nullptr, T::Integer, When::Always, C::None, 8},
            S{".avi", V::Extension, nullptr, T::String},
            S{"VideoCompressorIndex", V::Lookup, "cboVideoCompressor", T::Integer, When::Always,
              C::VideoCompressors},
            S{"AudioCompressorIndex", V::Lookup, "cboAudioCompressor", T::Integer, When::Always,
              C::AudioCompressors},
        },
        // 1 MPEG: the detail settings only for MPEG1 and MPEG2, whose first two differ in order.
        {
            S{"MpegScale16x9", V::Checked, "chkmpeg169", T::Integer},
            S{"OutputFormat", V::Index, "cboMpegType", T::Long},
            S{"MpegFrameRate", V::Number, "cboMpegFrameRate", T::Double, When::Mpeg1},
            S{"MpegAudioSampleRate", V::Number, "cboaudiosamplerate", T::Double, When::Mpeg1},
            S{"MpegAudioBitRate", V::Text, "txtAudioBitRate", T::String, When::Mpeg1},
            S{"MpegAudioChannels", V::Text, "txtMPEGAudioChannel", T::String, When::Mpeg1},
            S{"MpegVideoBitRate", V::Text, "txtVideoBitRate", T::String, When::Mpeg1},
            S{"OutputWidth", V::Text, "txtmpegwidth", T::String, When::Mpeg1},
            S{"OutputHeight", V::Text, "txtmpegheight", T::String, When::Mpeg1},
            S{"MpegAudioSampleRate", V::Number, "cboaudiosamplerate", T::Double, When::Mpeg2},
            S{"MpegFrameRate", V::Number, "cboMpegFrameRate", T::Double, When::Mpeg2},
            S{"MpegAudioBitRate", V::Text, "txtAudioBitRate", T::String, When::Mpeg2},
            S{"MpegAudioChannels", V::Text, "txtMPEGAudioChannel", T::String, When::Mpeg2},
            S{"MpegVideoBitRate", V::Text, "txtVideoBitRate", T::String, When::Mpeg2},
            S{"OutputWidth", V::Text, "txtmpegwidth", T::String, When::Mpeg2},
            S{"OutputHeight", V::Text, "txtmpegheight", T::String, When::Mpeg2},
            S{".mpg", V::Extension, nullptr, T::String},
        },
        // 2 WMV: a WMV 9 profile file or a system profile, never both.
        {
            S{"OutputFormat", V::Constant, nullptr, T::Integer, When::Always, C::None, 9},
            S{".wmv", V::Extension, nullptr, T::String},
            S{"ProfileFile", V::Wmv9File, "cbowmv9", T::String, When::Wmv9Ticked},
            S{"ProfileIndex", V::Lookup, "cboWMV", T::Integer, When::Wmv9NotTicked,
              C::SystemProfiles},
        },
        // 3 MOV
        {
            S{"OutputFormat", V::Constant, nullptr, T::Long, When::Always, C::None, 10},
            S{".mov", V::Extension, nullptr, T::String},
            S{"QuickTimeVideoCompressor", V::Index, "cboqtvideocomp", T::Integer},
            S{"QuickTimeAudioCompressor", V::Index, "cboqtaudiocomp", T::Integer},
            S{"QuickTimeAudioChannels", V::Index, "cboqtaudiochannel", T::Integer},
            S{"QuickTimeAudioSampleRate", V::Text, "txtqtaudiosamplerate", T::String},
        },
        // 4 RealMedia: the profile goes before the extension.
        {
            S{"OutputFormat", V::Constant, nullptr, T::Long, When::Always, C::None, 11},
            S{"RealMediaProfile", V::Index, "cborm", T::Integer},
            S{".rmvb", V::Extension, nullptr, T::String},
        },
        // 5 MP4 and iPod
        {
            S{"OutputFormat", V::Constant, nullptr, T::Long, When::Always, C::None, 12},
            S{".mp4", V::Extension, nullptr, T::String},
            S{"Mp4Profile", V::Index, "cboipodprofile", T::Integer},
        },
        // 6 PSP
        {
            S{"OutputFormat", V::Constant, nullptr, T::Long, When::Always, C::None, 13},
            S{".mp4", V::Extension, nullptr, T::String},
            S{"PspProfile", V::Index, "cbopspprofile", T::Integer},
        },
        // 7 FLV: height before width.
        {
            S{"OutputFormat", V::Constant, nullptr, T::Long, When::Always, C::None, 14},
            S{".flv", V::Extension, nullptr, T::String},
            S{"FlvAudioBitRate", V::Text, "txtflvaudiobitrate", T::String},
            S{"FlvAudioChannels", V::Text, "txtflvaudiochannel", T::String},
            S{"FlvAudioSampleRate", V::Text, "txtflvaudiosamplerate", T::String},
            S{"FlvVideoBitRate", V::Text, "txtflvvideobitrate", T::String},
            S{"OutputHeight", V::Text, "txtflvheight", T::String},
            S{"OutputWidth", V::Text, "txtflvwidth", T::String},
        },
        // 8 3GP: the sample rate goes out even while AMR keeps its box disabled.
        {
            S{"OutputFormat", V::Constant, nullptr, T::Long, When::Always, C::None, 15},
            S{".3gp", V::Extension, nullptr, T::String},
            S{"ThreeGpVideoCodec", V::Index, "cbo3gpvideocodec", T::Integer},
            S{"ThreeGpAudioCodec", V::Index, "cbo3gpaudiocodec", T::Integer},
            S{"ThreeGpVideoBitRate", V::Text, "txt3gpvideobitrate", T::String},
            S{"ThreeGpAudioSampleRate", V::Text, "txt3gpaudiosamplerate", T::String},
            S{"OutputHeight", V::Text, "txt3gpheight", T::String},
            S{"OutputWidth", V::Text, "txt3gpwidth", T::String},
        },
        // 9 SWF
        {
            S{"OutputFormat", V::Constant, nullptr, T::Long, When::Always, C::None, 16},
            S{".swf", V::Extension, nullptr, T::String},
            S{"SwfAudioBitRate", V::Text, "txtswfaudiobitrate", T::String},
            S{"SwfAudioChannels", V::Text, "txtswfaudiochannel", T::String},
            S{"SwfAudioSampleRate", V::Text, "txtswfaudiosamplerate", T::String},
            S{"SwfVideoBitRate", V::Text, "txtswfvideobitrate", T::String},
            S{"OutputHeight", V::Text, "txtswfheight", T::String},
            S{"OutputWidth", V::Text, "txtswfwidth", T::String},
        },
        // 10 GIF: its own width and height members.
        {
            S{"OutputFormat", V::Constant, nullptr, T::Long, When::Always, C::None, 17},
            S{".gif", V::Extension, nullptr, T::String},
            S{"GifWidth", V::Text, "txtgifwidth", T::String},
            S{"GifHeight", V::Text, "txtgifheight", T::String},
            S{"GifMaxColors", V::Text, "txtgifmaxcolor", T::String},
            S{"GifQuantizer", V::Text, "txtGIFQuantizer", T::String},
            S{"GifLoop", V::Text, "txtgifloop", T::String},
            S{"GifQuality", V::Checked, "chkimprove", T::Long},
        },
    }};
    return t;
}

// Only the MPEG and WMV tabs use conditions other than `Always`. The final `return false` is
// reached only for a value outside the enum.
bool holds(When when, const SettingsSource& src)
{
    switch (when) {
    case When::Always: return true;
    case When::Mpeg1: return src.index("cboMpegType") == Mpeg1Index;
    case When::Mpeg2: return src.index("cboMpegType") == Mpeg2Index;
    case When::Wmv9Ticked: return src.checked("chkusewmv9");
    case When::Wmv9NotTicked: return !src.checked("chkusewmv9");
    }
    return false;
}

// No table step pairs `Lookup` with `Collection::None`, so that case only yields a
// default-constructed collection.
EngineCollection collection(const IVideoEdit& engine, Collection c)
{
    switch (c) {
    case Collection::VideoCompressors: return engine.VideoCompressors();
    case Collection::AudioCompressors: return engine.AudioCompressors();
    case Collection::SystemProfiles: return engine.SystemProfiles();
    case Collection::None: break;
    }
    return {};
}

// `Integer` narrows to 16 bits and `Long` to 32 bits. For example, `typed(3, String)` gives "3"
// and `typed(3, Double)` gives 3.0.
QVariant typed(qint64 n, Type type)
{
    switch (type) {
    case Type::Integer: return QVariant::fromValue(qint16(n));
    case Type::Long: return QVariant::fromValue(qint32(n));
    case Type::Double: return QVariant(double(n));
    case Type::String: return QVariant(QString::number(n));
    }
    return {};
}

// The value one step sends; nothing when it cannot be read or a lookup misses.
std::optional<QVariant> valueOf(const Step& s, const SettingsSource& src, const IVideoEdit& engine,
                                const QString& programFolder)
{
    // `Constant` and `Extension` steps have no control, so their name stays a null string.
    const QString control = s.control ? QString::fromLatin1(s.control) : QString();
    switch (s.value) {
    case Value::Constant: return typed(s.constant, s.type);
    // With nothing selected, -1 goes out in the step's type rather than being skipped.
    case Value::Index: return typed(src.index(control), s.type);
    case Value::Checked: return typed(src.checked(control) ? 1 : 0, s.type);
    // `Text` ignores `s.type` and always sends the `QString`; every `Text` step in the table
    // declares `String`.
    case Value::Text: return QVariant(src.text(control));
    case Value::Number: {
        // QString::toDouble reads "." whatever the user's locale.
        bool ok = false;
        // Surrounding spaces are dropped, so " 29.97 " sends 29.97. An empty or non-numeric text
        // sends nothing for this step.
        const double n = src.text(control).trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return QVariant(n);
    }
    case Value::Lookup: {
        // The list's selected text, not its index, is matched against the engine's collection. For
        // example, a match at position 2 sends `typed(2, Integer)`; no match skips the step.
        const int i = collection(engine, s.collection).IndexOf(src.text(control));
        if (i == -1)
            return std::nullopt;
        return typed(i, s.type);
    }
    case Value::Wmv9File: {
        // The list index picks the profile file. An index outside the profile list gives an empty
        // path and nothing is sent.
        const QString path = wmv9ProfilePath(programFolder, src.index(control));
        if (path.isEmpty())
            return std::nullopt;
        return QVariant(path);
    }
    // Extension steps are handled by `applySettings()` before `valueOf()` is called, so this case
    // only ends the switch.
    case Value::Extension: break;
    }
    return std::nullopt;
}

} // namespace

const std::vector<Step>& stepsFor(int tab)
{
    // The empty vector is static so a reference to it stays valid for the caller's loop.
    static const std::vector<Step> none;
    if (tab < 0 || tab >= fmt::TabCount)
        return none;
    return table()[size_t(tab)];
}

// Only `Text` and `Number` steps whose condition holds are collected. With MPEG at `Mpeg1Index`
// that gives seven entries; at any other MPEG index, none.
QList<TypedSetting> typedSettings(const SettingsSource& source)
{
    QList<TypedSetting> typed;
    for (const Step& s : stepsFor(source.currentTab())) {
        if (!holds(s.when, source) || (s.value != Value::Text && s.value != Value::Number))
            continue;
        const QString control = QString::fromLatin1(s.control);
        const QString text = source.text(control);
        QVariant value = text;
        if (s.value == Value::Number) {
            bool ok = false;
            const double n = text.trimmed().toDouble(&ok);
            // A number that does not parse is still listed, with an invalid value, so the refusal
            // check sees the text the user typed.
            value = ok ? QVariant(n) : QVariant();
        }
        typed << TypedSetting{source.caption(control), text, s.member, value};
    }
    return typed;
}

// `cboMpegType` and `chkusewmv9` are always captured because `holds()` reads them whatever the
// tab. MPEG controls appear twice in the table and simply overwrite the same keys. Controls not
// captured answer -1, empty, unticked and their own name.
SettingsSnapshot::SettingsSnapshot(const SettingsSource& source) : m_tab(source.currentTab())
{
    QStringList controls = {QStringLiteral("cboMpegType"), QStringLiteral("chkusewmv9")};
    for (const Step& s : stepsFor(m_tab))
        if (s.control)
            controls << QString::fromLatin1(s.control);
    for (const QString& c : controls) {
        m_indexes.insert(c, source.index(c));
        m_texts.insert(c, source.text(c));
        m_captions.insert(c, source.caption(c));
        if (source.checked(c))
            m_checked.insert(c);
    }
}

QString formatName(const SettingsSource& source)
{
    const int tab = source.currentTab();
    // A tab outside 0..10, such as the -1 of an unset snapshot, has no header and gives an empty
    // name.
    if (tab < 0 || tab >= fmt::TabCount)
        return QString();
    // "  To  AVI  " names AVI.
    QString name = QString::fromLatin1(fmt::tabs()[size_t(tab)].caption).simplified();
    // `simplified()` has already collapsed the spaces, so only a leading "To " with one space
    // needs stripping.
    if (name.startsWith(QLatin1String("To ")))
        name = name.mid(3);
    return name;
}

QString refusal(const SettingsSource& source, IVideoEdit& engine, const QString& programFolder)
{
    // The engine must hold the tab's values before it can judge them; the extension returned here
    // is not needed.
    applySettings(source, engine, programFolder);
    return settingsRefusal(engine, formatName(source), typedSettings(source));
}

QString wmv9ProfilePath(const QString& programFolder, int index)
{
    const auto& profiles = lists::wmv9Profiles();
    if (index < 0 || index >= int(profiles.size()))
        return {};
    // The path is joined with "/" and then given the platform's separators. Index -1 (nothing
    // selected) gives an empty path.
    return QDir::toNativeSeparators(programFolder + QStringLiteral("/Profiles/")
                                    + QString::fromLatin1(profiles[size_t(index)].fileName));
}

QString applySettings(const SettingsSource& source, IVideoEdit& engine, const QString& programFolder)
{
    // The extension stays a null string unless an `Extension` step runs. Each tab 0..10 has one
    // under `When::Always`, so only an out-of-range tab returns null.
    QString extension;
    bool sized = false;
    for (const Step& s : stepsFor(source.currentTab())) {
        if (!holds(s.when, source))
            continue;
        if (s.value == Value::Extension) {
            extension = QString::fromLatin1(s.member);
            continue;
        }
        // `sized` is set before the value is read, so a size step whose value is not sent still
        // counts. Only MPEG1, MPEG2, FLV, 3GP and SWF have size steps; GIF uses its own `GifWidth`
        // and `GifHeight` members, so it gets the reset too.
        if (qstrcmp(s.member, "OutputWidth") == 0 || qstrcmp(s.member, "OutputHeight") == 0)
            sized = true;
        if (const auto v = valueOf(s, source, engine, programFolder))
            engine.setSetting(s.member, *v); // a refused value is skipped; the rest still go
    }
    // The engine keeps a size another tab sent: a tab without size boxes
    // puts it back to the source's size, as on a fresh start.
    if (!sized && !extension.isNull()) {
        // Both zeros go out as 32-bit values. The no-extension check keeps an out-of-range tab
        // from touching the engine at all.
        engine.setSetting("OutputWidth", typed(0, Type::Long));
        engine.setSetting("OutputHeight", typed(0, Type::Long));
    }
    return extension;
}

} // namespace settings
