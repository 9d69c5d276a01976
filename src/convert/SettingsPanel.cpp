/*
 * Builds the converter's settings panel: a tab widget with one white page per format tab of the
 * format table, each page holding a framed grid of labelled lists, boxes and checks at fixed twip
 * sizes. build() runs in the constructor, creating the controls and wiring their handlers. load()
 * must follow with the engine to fill the lists: the compressor, WMV 8 and RealMedia lists come
 * from the engine, the rest from fixed tables. The handlers switch dependent controls on and off
 * and pass the compressor ticks to the engine. control(), index(), text(), caption() and checked()
 * find controls by the object names build() gives them.
 */
#include "convert/SettingsPanel.h"

#include "controls/Twips.h"
#include "convert/FormatTable.h"
#include "convert/SettingsLists.h"
#include "engine/IVideoEdit.h"
#include "shell/ControlPack.h"
#include "shell/MessageService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QEvent>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Sizes are in twips and go through twipsToPixels; the frames and the panel share one width.
constexpr int FrameWidthTwips = 7500;
constexpr int FrameHeightTwips = 2660;
constexpr int PanelWidthTwips = 7500;
constexpr int PanelHeightTwips = 3000;

// Places labelled controls row by row, a label above its control.
class Grid
{
public:
    // The layout belongs to the frame; the margins and spacing are in pixels.
    Grid(QWidget* frame, int columns) : m_frame(frame), m_columns(columns)
    {
        m_layout = new QGridLayout(frame);
        m_layout->setContentsMargins(8, 6, 8, 6);
        m_layout->setHorizontalSpacing(10);
        m_layout->setVerticalSpacing(1);
        // Columns share the frame evenly, so no list is squeezed below its entries.
        for (int c = 0; c < columns; ++c)
            m_layout->setColumnStretch(c, 1);
    }

    QLabel* label(const char* name, const char* caption)
    {
        auto* l = new QLabel(QString::fromLatin1(caption), m_frame);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    }

    template <class W> W* add(W* w, const char* name, QLabel* caption, int span = 1)
    {
        w->setObjectName(QString::fromLatin1(name));
        // A control that would run past the current row starts the next one. Example: with 3
        // columns and m_next 5 (column 2), a span of 3 gives 2 + 3 > 3, so m_next moves on by 1 to
        // 6, the start of the next slot row.
        if (m_next % m_columns + span > m_columns)
            m_next += m_columns - m_next % m_columns;
        // Each slot row takes two grid rows, the caption above and the control below: slot 6 with
        // 3 columns lands in grid rows 4 and 5, column 0.
        const int row = (m_next / m_columns) * 2;
        const int col = m_next % m_columns;
        if (caption) {
            m_layout->addWidget(caption, row, col, 1, span);
            // This buddy link is what caption() follows to find a control's label.
            caption->setBuddy(w);
        }
        m_layout->addWidget(w, row + 1, col, 1, span);
        m_next += span;
        return w;
    }

    // An empty stretching row below the last one keeps the rows packed at the top of the frame.
    void finish() { m_layout->setRowStretch(m_layout->rowCount(), 1); }

private:
    QWidget* m_frame;
    QGridLayout* m_layout;
    int m_columns;
    int m_next = 0;
};

QLineEdit* box(QWidget* parent, const char* text)
{
    return new QLineEdit(QString::fromLatin1(text), parent);
}

QComboBox* list(QWidget* parent)
{
    auto* c = new QComboBox(parent);
    // The list asks for about eight characters of width instead of its longest entry, so several
    // lists fit side by side.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(8);
    return c;
}

void fill(QComboBox* c, const QStringList& entries, int selected)
{
    c->addItems(entries);
    // An index outside the filled list leaves the selection as addItems left it.
    if (selected >= 0 && selected < c->count())
        c->setCurrentIndex(selected);
}

} // namespace

SettingsPanel::SettingsPanel(QWidget* parent) : QWidget(parent)
{
    build();
}

void SettingsPanel::build()
{
    resize(twipsToPixels(PanelWidthTwips), twipsToPixels(PanelHeightTwips));
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // The tab widget takes the panel's rect once, matching the twip size set just before.
    SSTab1->setGeometry(rect());
    // Every header shows whole, without scroll arrows: fitTabCaptions()
    // picks the text size at which all captions share the strip.
    SSTab1->setUsesScrollButtons(false);
    SSTab1->setElideMode(Qt::ElideNone);
    SSTab1->tabBar()->setExpanding(false);
    SSTab1->setDocumentMode(false);
    // A letter may reach past its advance (the "F" of "Animated GIF"): the
    // side padding keeps every caption clear of its tab's border.
    SSTab1->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 4px; }"));

    // One page per entry of fmt::tabs(). m_frames keeps the frames in tab order, so the blocks
    // below reach them by tab number, 0 AVI to 10 GIF. addTab gives each page its parent.
    for (int t = 0; t < fmt::TabCount; ++t) {
        const fmt::TabInfo& info = fmt::tabs()[size_t(t)];
        auto* page = new QWidget;
        page->setAutoFillBackground(true);
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, Qt::white);
        page->setPalette(pal);
        auto* frame = new VkFrame(QString(), page);
        frame->setObjectName(QString::fromLatin1(info.frame));
        frame->setGeometry(0, 0, twipsToPixels(FrameWidthTwips), twipsToPixels(FrameHeightTwips));
        m_frames << frame;
        SSTab1->addTab(page, QString::fromLatin1(info.caption));
    }

    // 0 AVI
    {
        // Two columns: the two checks share the first slot row, the two lists the second, and the
        // Setting button starts a third.
        Grid g(m_frames[0], 2);
        chkUseVideoComp = g.add(new VkCheck(QStringLiteral("Use Video Compressor")),
                                "chkUseVideoComp", nullptr);
        ChkUseAudioComp = g.add(new VkCheck(QStringLiteral("Use Audio Compressor")),
                                "ChkUseAudioComp", nullptr);
        cboVideoCompressor = g.add(list(m_frames[0]), "cboVideoCompressor",
                                   g.label("Label1", "Video Compressor"));
        cboAudioCompressor = g.add(list(m_frames[0]), "cboAudioCompressor",
                                   g.label("Label19", "Audio Compressor"));
        Command1 = g.add(new VkCommand(QStringLiteral("Setting")), "Command1", nullptr);
        g.finish();
        // Both lists start off; chkUseVideoComp_Click, ChkUseAudioComp_Click and EnableTabControls
        // switch them to follow their checks.
        cboVideoCompressor->setEnabled(false);
        cboAudioCompressor->setEnabled(false);
    }
    // 1 MPEG
    {
        VkFrame* f = m_frames[1];
        Grid g(f, 4);
        cboMpegType = g.add(list(f), "cboMpegType", g.label("Label11", "MPEG Type"));
        cboMpegFrameRate = g.add(list(f), "cboMpegFrameRate", g.label("Label33", "MPEG Frame Rate"));
        cboaudiosamplerate =
            g.add(list(f), "cboaudiosamplerate", g.label("Label34", "Audio Sample rate"));
        txtAudioBitRate = g.add(list(f), "txtAudioBitRate", g.label("Label38", "Audio Bitrate"));
        txtVideoBitRate = g.add(box(f, "4600000"), "txtVideoBitRate", g.label("Label51", "Video Bitrate"));
        txtMPEGAudioChannel =
            g.add(box(f, "2"), "txtMPEGAudioChannel", g.label("Label52", "Audio Channels "));
        txtmpegwidth = g.add(box(f, "320"), "txtmpegwidth", g.label("Label53", "Width"));
        txtmpegheight = g.add(box(f, "240"), "txtmpegheight", g.label("Label54", "Height"));
        // After eight controls in four columns the check starts a fresh slot row, spanning two
        // columns.
        chkmpeg169 = g.add(new VkCheck(QStringLiteral("Scale to 16:9")), "chkmpeg169", nullptr, 2);
        g.finish();
        // The bit rate list takes typed text; its design text is no entry of its own.
        txtAudioBitRate->setEditable(true);
        txtAudioBitRate->setInsertPolicy(QComboBox::NoInsert);
        txtAudioBitRate->addItems(lists::mpegAudioBitRates());
        txtAudioBitRate->setCurrentIndex(-1);
        txtAudioBitRate->setEditText(QStringLiteral("224000"));
        cboMpegFrameRate->setEnabled(true);
        // These start off; load() ends the MPEG setup with setMpegTypeIndex(0), which turns them
        // all on or all off according to the first type.
        for (QWidget* w : {static_cast<QWidget*>(cboaudiosamplerate),
                           static_cast<QWidget*>(txtmpegwidth), static_cast<QWidget*>(txtmpegheight),
                           static_cast<QWidget*>(txtVideoBitRate),
                           static_cast<QWidget*>(txtMPEGAudioChannel)})
            w->setEnabled(false);
    }
    // 2 WMV
    {
        VkFrame* f = m_frames[2];
        Grid g(f, 1);
        cboWMV = g.add(list(f), "cboWMV", g.label("Label2", "WMV 8"));
        chkusewmv9 = g.add(new VkCheck(QStringLiteral("Use WMV 9")), "chkusewmv9", nullptr);
        cbowmv9 = g.add(list(f), "cbowmv9", g.label("Label10", "WMV 9"));
        g.finish();
        // WMV 9 starts off; chkusewmv9_Click then keeps exactly one of the two WMV lists enabled.
        cbowmv9->setEnabled(false);
    }
    // 3 MOV
    {
        VkFrame* f = m_frames[3];
        Grid g(f, 2);
        cboqtvideocomp = g.add(list(f), "cboqtvideocomp", g.label("Label12", "Video Compressor"));
        cboqtaudiocomp = g.add(list(f), "cboqtaudiocomp", g.label("Label13", "Audio Compressor"));
        cboqtaudiochannel = g.add(list(f), "cboqtaudiochannel", g.label("Label15", "Audio Channels"));
        txtqtaudiosamplerate = g.add(box(f, "44100"), "txtqtaudiosamplerate",
                                     g.label("Label16", "Audio Sample Rate (KHz)"));
        g.finish();
    }
    // 4 RealMedia
    {
        Grid g(m_frames[4], 1);
        cborm = g.add(list(m_frames[4]), "cborm", g.label("Label42", "RM Profile"));
        g.finish();
    }
    // 5 MP4 and iPod
    {
        Grid g(m_frames[5], 1);
        // This caption is kept as a member, unlike the others, which are reached only through
        // their buddies.
        Label43 = g.label("Label43", "iPod Profile");
        cboipodprofile = g.add(list(m_frames[5]), "cboipodprofile", Label43);
        g.finish();
    }
    // 6 PSP
    {
        Grid g(m_frames[6], 1);
        cbopspprofile = g.add(list(m_frames[6]), "cbopspprofile", g.label("Label49", "PSP Profile"));
        g.finish();
    }
    // 7 FLV
    {
        VkFrame* f = m_frames[7];
        Grid g(f, 3);
        txtflvvideobitrate = g.add(box(f, "512000"), "txtflvvideobitrate", g.label("Label44", "Video Bit rate"));
        txtflvwidth = g.add(box(f, "320"), "txtflvwidth", g.label("Label45", "Width"));
        txtflvheight = g.add(box(f, "240"), "txtflvheight", g.label("Label46", "Height"));
        txtflvaudiobitrate = g.add(box(f, "128000"), "txtflvaudiobitrate", g.label("Label47", "Audio Bit rate"));
        txtflvaudiochannel = g.add(box(f, "2"), "txtflvaudiochannel", g.label("Label48", "Audio Channels"));
        txtflvaudiosamplerate =
            g.add(box(f, "44100"), "txtflvaudiosamplerate", g.label("Label50", "Audio Sample rate"));
        g.finish();
    }
    // 8 3GP
    {
        VkFrame* f = m_frames[8];
        Grid g(f, 3);
        cbo3gpvideocodec = g.add(list(f), "cbo3gpvideocodec", g.label("Label57", "Video Codec"));
        cbo3gpaudiocodec = g.add(list(f), "cbo3gpaudiocodec", g.label("Label56", "Audio Codec"));
        txt3gpvideobitrate = g.add(box(f, "190000"), "txt3gpvideobitrate", g.label("Label55", "Video Bitrate"));
        txt3gpaudiosamplerate =
            g.add(box(f, "22050"), "txt3gpaudiosamplerate", g.label("Label61", "Audio Sample rate"));
        txt3gpwidth = g.add(box(f, "176"), "txt3gpwidth", g.label("Label59", "Width"));
        txt3gpheight = g.add(box(f, "144"), "txt3gpheight", g.label("Label60", "Height"));
        g.finish();
    }
    // 9 SWF
    {
        VkFrame* f = m_frames[9];
        Grid g(f, 3);
        txtswfvideobitrate = g.add(box(f, "512000"), "txtswfvideobitrate", g.label("Label80", "Video Bit rate"));
        txtswfwidth = g.add(box(f, "320"), "txtswfwidth", g.label("Label79", "Width"));
        txtswfheight = g.add(box(f, "240"), "txtswfheight", g.label("Label78", "Height"));
        txtswfaudiobitrate = g.add(box(f, "128000"), "txtswfaudiobitrate", g.label("Label77", "Audio Bit rate"));
        txtswfaudiochannel = g.add(box(f, "2"), "txtswfaudiochannel", g.label("Label76", "Audio Channels"));
        txtswfaudiosamplerate =
            g.add(box(f, "44100"), "txtswfaudiosamplerate", g.label("Label75", "Audio Sample rate"));
        g.finish();
    }
    // 10 GIF
    {
        VkFrame* f = m_frames[10];
        Grid g(f, 3);
        txtgifwidth = g.add(box(f, "320"), "txtgifwidth", g.label("Label58", "Width"));
        txtgifheight = g.add(box(f, "240"), "txtgifheight", g.label("Label65", "Height"));
        txtgifmaxcolor =
            g.add(box(f, "256"), "txtgifmaxcolor", g.label("Label62", "Max Color (16, 32, 64,128, 256"));
        txtgifloop = g.add(box(f, "-1"), "txtgifloop", g.label("Label66", "Loop "));
        txtGIFQuantizer = g.add(box(f, "1"), "txtGIFQuantizer", g.label("Label63", "Quantizer"));
        chkimprove = g.add(new VkCheck(QStringLiteral("Output Video Quality")), "chkimprove", nullptr);
        // The hint has no control of its own. After six controls in three columns it spans all
        // three columns of a fresh slot row.
        auto* hint = new QLabel(QStringLiteral("0 - Simple , 1- OCTREE, 2- MEDIANCUT"), f);
        hint->setObjectName(QStringLiteral("Label64"));
        g.add(hint, "Label64", nullptr, 3);
        g.finish();
        chkimprove->setChecked(true);
    }

    // Fitted once every tab exists, so the measured width covers all captions.
    fitTabCaptions();

    // A tab change first reapplies that tab's enabling, then tells listeners.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) {
        EnableTabControls(tab);
        emit currentTabChanged(tab);
    });
    // activated is emitted only for a user's choice, so setMpegTypeIndex and set3gpAudioCodecIndex
    // call these handlers themselves.
    connect(cboMpegType, &QComboBox::activated, this, [this] { cboMpegType_Click(); });
    connect(cbo3gpaudiocodec, &QComboBox::activated, this, [this] { cbo3gpaudiocodec_Click(); });
    connect(chkUseVideoComp, &VkCheck::Click, this, &SettingsPanel::chkUseVideoComp_Click);
    connect(ChkUseAudioComp, &VkCheck::Click, this, &SettingsPanel::ChkUseAudioComp_Click);
    connect(chkusewmv9, &VkCheck::Click, this, &SettingsPanel::chkusewmv9_Click);
    connect(Command1, &VkCommand::Click, this, &SettingsPanel::Command1_Click);
}

VkFrame* SettingsPanel::frame(int tab) const
{
    // Null for a tab outside the built range.
    return tab >= 0 && tab < m_frames.size() ? m_frames[tab] : nullptr;
}

// Must follow build(). With a null engine, the compressor, WMV 8 and RealMedia lists stay empty
// and the check handlers pass nothing on.
void SettingsPanel::load(IVideoEdit* engine, const QString& programFolder)
{
    m_engine = engine;
    m_programFolder = programFolder;

    for (VkFrame* f : m_frames) {
        // Frames go back to the design size, without a title and with a dark grey border.
        f->resize(twipsToPixels(FrameWidthTwips), twipsToPixels(FrameHeightTwips));
        f->setShowTitle(false);
        f->setBorderColor(0x404040);
    }

    fill(cboipodprofile, lists::ipodPresets(), 0);
    fill(cbopspprofile, lists::pspPresets(), 0);
    fill(cbo3gpvideocodec, lists::threeGpVideoCodecs(), 0);
    // Selected through set3gpAudioCodecIndex, so the sample-rate box's enabling matches the
    // selected codec.
    cbo3gpaudiocodec->addItems(lists::threeGpAudioCodecs());
    set3gpAudioCodecIndex(0);
    // Index 1 selects 44100 in the sample-rate list.
    fill(cboaudiosamplerate, lists::mpegAudioSampleRates(), 1);
    fill(cboMpegFrameRate, lists::mpegFrameRates(), 0);
    cboMpegType->addItems(lists::mpegTypes());
    setMpegTypeIndex(0);
    // Index 8 is "Sorenson3 Codec"; index 1 of the channel list is "Stereo".
    fill(cboqtvideocomp, lists::quickTimeVideoCompressors(), 8);
    fill(cboqtaudiocomp, lists::quickTimeAudioCompressors(), 0);
    fill(cboqtaudiochannel, lists::quickTimeAudioChannels(), 1);

    if (engine) {
        fill(cboVideoCompressor, engine->VideoCompressors().names(), 0);
        fill(cboAudioCompressor, engine->AudioCompressors().names(), 0);
        // The position counts every profile, audio-only ones included.
        const EngineCollection profiles = engine->SystemProfiles();
        // Audio-only profiles are left out, so a WMV 8 list index can differ from the profile's
        // position.
        for (qint16 position = 0; position < profiles.Count(); ++position)
            if (!profiles.IsAudioOnly(position))
                cboWMV->addItem(profiles.Name(position));
        if (cboWMV->count() > 0)
            cboWMV->setCurrentIndex(0);
    }

    // The WMV 9 entries come from the fixed table whatever the engine.
    QStringList wmv9;
    for (const auto& p : lists::wmv9Profiles())
        wmv9 << QString::fromLatin1(p.entry);
    fill(cbowmv9, wmv9, 0);

    if (engine) {
        // The engine loads its RealMedia profiles from the rmdll folder under the program folder
        // before they are counted and listed.
        engine->setRealMediaFolder(programFolder + QStringLiteral("/rmdll/"));
        engine->LoadRealMediaProfiles();
        const qint16 n = engine->RealMediaProfileCount();
        for (qint16 i = 0; i < n; ++i)
            cborm->addItem(engine->RealMediaProfileName(i));
        if (cborm->count() > 0)
            cborm->setCurrentIndex(0);
    }
}

QString SettingsPanel::applyTo(IVideoEdit& engine) const
{
    // Both pass the panel and the program folder stored by load() on to the settings functions.
    return settings::applySettings(*this, engine, m_programFolder);
}

QString SettingsPanel::refusal(IVideoEdit& engine) const
{
    return settings::refusal(*this, engine, m_programFolder);
}

// Tries sizes from the font's own size down in 0.25-point steps, first unstretched, then
// semi-condensed, then condensed, and keeps the first font at which the bar's size hint fits the
// room. Example: from 9 pt, unstretched tries 9, 8.75 … 7.5, then semi-condensed starts again at
// 9. If nothing fits, the bar keeps the last font tried, the smallest condensed size.
void SettingsPanel::fitTabCaptions()
{
    // The family's own width first, then narrower, before the text gets
    // smaller than a comfortable size; the smallest size only as a last resort.
    QTabBar* bar = SSTab1->tabBar();
    // The strip starts a little in from the control's edge.
    const int room = SSTab1->width() - 6;
    QFont f = font();
    // A font set in pixels reports a point size of -1, so 9 points is the starting size then.
    const double base = f.pointSizeF() > 0 ? f.pointSizeF() : 9.0;
    for (const int stretch : {QFont::Unstretched, QFont::SemiCondensed, QFont::Condensed}) {
        const double smallest = stretch == QFont::Condensed ? MinTabPointSize : 7.5;
        for (double size = base; size >= smallest; size -= 0.25) {
            f.setPointSizeF(size);
            f.setStretch(stretch);
            bar->setFont(f);
            if (bar->sizeHint().width() <= room)
                return;
        }
    }
}

void SettingsPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The window gives the panel its program's font family after building it.
    if (event->type() == QEvent::FontChange && SSTab1)
        fitTabCaptions();
}

void SettingsPanel::setFormatTab(int tab)
{
    // A tab of 0 or more pins what currentTab() reports, whatever the user clicks; a negative one
    // unpins it and leaves the shown tab as it is.
    m_formatTab = tab;
    showFormatTab();
}

void SettingsPanel::showFormatTab()
{
    // currentChanged runs EnableTabControls when the tab changes.
    if (m_formatTab >= 0)
        SSTab1->setCurrentIndex(m_formatTab);
}

void SettingsPanel::EnableTabControls(int tab)
{
    // Only the AVI, MPEG and WMV tabs have controls to reset here; the other tabs keep their
    // state.
    switch (tab) {
    case fmt::TabAvi:
        cboVideoCompressor->setEnabled(chkUseVideoComp->Value() == 1);
        cboAudioCompressor->setEnabled(ChkUseAudioComp->Value() == 1);
        break;
    case fmt::TabMpeg:
        cboMpegType->setEnabled(true);
        cboMpegFrameRate->setEnabled(false);
        break;
    case fmt::TabWmv:
        cboWMV->setEnabled(true);
        break;
    default:
        break;
    }
}

void SettingsPanel::setMpegTypeIndex(int index)
{
    cboMpegType->setCurrentIndex(index);
    // Setting the index in code emits no activated signal, so the handler runs here to match the
    // enabling.
    cboMpegType_Click();
}

void SettingsPanel::set3gpAudioCodecIndex(int index)
{
    cbo3gpaudiocodec->setCurrentIndex(index);
    cbo3gpaudiocodec_Click();
}

void SettingsPanel::cboMpegType_Click()
{
    const QString type = cboMpegType->currentText();
    // Only "MPEG1" and "MPEG2" turn the seven MPEG detail controls on; any other type turns them
    // all off.
    const bool on = type == QLatin1String("MPEG2") || type == QLatin1String("MPEG1");
    for (QWidget* w : {static_cast<QWidget*>(cboMpegFrameRate), static_cast<QWidget*>(cboaudiosamplerate),
                       static_cast<QWidget*>(txtAudioBitRate), static_cast<QWidget*>(txtmpegwidth),
                       static_cast<QWidget*>(txtmpegheight), static_cast<QWidget*>(txtVideoBitRate),
                       static_cast<QWidget*>(txtMPEGAudioChannel)})
        w->setEnabled(on);
}

void SettingsPanel::cbo3gpaudiocodec_Click()
{
    // Index 1 is "AMR" in the 3GP audio list; choosing it turns the sample-rate box off.
    txt3gpaudiosamplerate->setEnabled(cbo3gpaudiocodec->currentIndex() != 1);
}

void SettingsPanel::chkUseVideoComp_Click()
{
    const bool ticked = chkUseVideoComp->Value() == 1;
    // The Setting button follows only the video tick.
    Command1->setEnabled(ticked);
    cboVideoCompressor->setEnabled(ticked);
    if (m_engine)
        m_engine->setUseVideoCompressor(ticked);
}

void SettingsPanel::ChkUseAudioComp_Click()
{
    const bool ticked = ChkUseAudioComp->Value() == 1;
    cboAudioCompressor->setEnabled(ticked);
    if (m_engine)
        m_engine->setUseAudioCompressor(ticked);
}

void SettingsPanel::chkusewmv9_Click()
{
    const bool ticked = chkusewmv9->Value() == 1;
    // Exactly one of the WMV 8 and WMV 9 lists is enabled, according to the tick.
    cboWMV->setEnabled(!ticked);
    cbowmv9->setEnabled(ticked);
}

void SettingsPanel::Command1_Click()
{
    if (!m_engine)
        return;
    const EngineCollection compressors = m_engine->VideoCompressors();
    // The compressor is looked up by its shown name, not by the list index, and the result is
    // narrowed to qint16.
    const qint16 index = qint16(compressors.IndexOf(cboVideoCompressor->currentText()));
    // A false return is reported as "No property page" over the panel's window.
    if (!compressors.ShowPropertyPage(index))
        MsgBox(QStringLiteral("No property page"), MessageService::Ok, MessageService::NoIcon,
               QString(), window());
}

int SettingsPanel::currentTab() const
{
    // The pinned format tab wins over the tab on screen.
    return m_formatTab >= 0 ? m_formatTab : SSTab1->currentIndex();
}

QWidget* SettingsPanel::control(const QString& name) const
{
    // Searches all descendants by object name and takes the first match, so names must be unique
    // within the panel.
    return findChild<QWidget*>(name);
}

int SettingsPanel::index(const QString& name) const
{
    // -1 when the name finds no combo box.
    if (auto* c = qobject_cast<QComboBox*>(control(name)))
        return c->currentIndex();
    return -1;
}

QString SettingsPanel::text(const QString& name) const
{
    QWidget* w = control(name);
    // A combo gives its current text, which is the typed text for the editable bit-rate list; a
    // box gives its text; anything else gives empty text.
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    return {};
}

QString SettingsPanel::caption(const QString& name) const
{
    QWidget* w = control(name);
    // The caption is the label whose buddy is the control, trimmed, so "Audio Channels " reads
    // without its trailing space; the name itself when no such label or no control exists.
    for (QLabel* l : findChildren<QLabel*>())
        if (w && l->buddy() == w)
            return l->text().trimmed();
    return name;
}

bool SettingsPanel::checked(const QString& name) const
{
    // Ticked means Value() is 1; false for an unknown name or a control that is not a check.
    if (auto* c = qobject_cast<VkCheck*>(control(name)))
        return c->Value() == 1;
    return false;
}
