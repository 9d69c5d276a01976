/*
 * Builds soundshift's main window on top of the shared converter window. soundshiftWindow
 * describes soundshift's differences from that window. The constructor applies the input mode,
 * then adds the settings tabs, the format buttons and the audio run, and loadAudio finishes the
 * setup in separate steps.
 */
#include "Form1.h"

#include "audioapp/AudioFormatButtons.h"
#include "audioapp/AudioRun.h"
#include "audioapp/AudioSettingsTabs.h"
#include "audioapp/InputMode.h"
#include "controls/GlossButton.h"
#include "controls/Twips.h"
#include "convert/BusyState.h"
#include "convert/FileList.h"
#include "convert/WindowQueueHost.h"
#include "engine/IVideoEdit.h"
#include "shell/AppState.h"
#include "shell/ControlPack.h"
#include "shell/DialogService.h"
#include "shell/Errors.h"
#include "shell/FrmVlvMenu.h"

#include <QLabel>

ConverterVariant soundshiftWindow()
{
    // lblConv: its caption comes from the input mode at load.
    ConverterVariant v = oneWindowConverter(
        QStringLiteral("soundshift"), Design::Soundshift::Width, Form2::Soundshift,
        TitleLabel{QStringLiteral("lblConv"), QStringLiteral("AA"), QStringLiteral("Tahoma"), 9.75, true,
                   Design::Soundshift::lblConv, Design::TitleTextColor});
    v.splitButton = Design::Soundshift::GlossButton7;
    v.add.dialogTitle = QStringLiteral("Add Video files");
    // The filters stay empty here because the constructor's call to FilterVideo or FilterAudio
    // sets them.
    v.add.filters = {};   // the input mode set the filter
    v.videoFormats = false;
    return v;
}

Form1::Form1(IVideoEdit* engine, QWidget* parent) : FrmVMain(engine, soundshiftWindow(), nullptr, parent)
{
    // This must be set before the filter calls below, which change the caption only when lblConv
    // is not null.
    lblConv = titleLabel;
    // The mode comes first, before anything else of the load.
    if (InputMode == InputModeVideo)
        FilterVideo();
    else
        FilterAudio();

    SSTab1 = new AudioSettingsTabs(this);
    SSTab1->setGeometry(designRect(Design::Soundshift::SSTab1));
    // The buttons need the tabs, so the tabs are created first.
    formats = new AudioFormatButtons(vkFrame12, SSTab1, VideoEdit1, this);
    setCaptionColor(formats->Label67, 0xFFFFFF);
    fraOutputFolder->raise();

    // The settings are read when the run's readyToStart calls this reader, not now, so the tabs as
    // they are at Start decide the run.
    run = new AudioRun(VideoEdit1, list(), queueHost(), [this] {
        return AudioRun::Settings{SSTab1->Tab(), SSTab1->texts()};
    }, this);
    setRun(run);
    busy->setLockables({SSTab1->vkFrame13, SSTab1->vkFrame11, SSTab1->vkFrame14, SSTab1->vkFrame16,
                        vkFrame12, fraOutputFolder, btnAddFiles, btnRemoveSel, btnClearList,
                        GlossButton10},
                       {frmVlvMenu->adils, frmVlvMenu->remove, frmVlvMenu->clst});
    loadAudio();
}

Form1::~Form1() = default;

void Form1::loadAudio()
{
    // Each setup step is wrapped in its own tryStep.
    tryStep([this] {
        busy->cmdStart->setCaption(QStringLiteral("Start"));
        busy->cmdStart->setFontSize(QStringLiteral("14"));
        busy->GlossButton3->setCaption(QStringLiteral("Start"));
        busy->GlossButton3->setFontSize(QStringLiteral("14"));
    });
    // The RealMedia folder and profiles: the engine is told where they are.
    tryStep([this] {
        // Without an engine, the RealMedia step is skipped.
        if (!VideoEdit1)
            return;
        VideoEdit1->setRealMediaFolder(ProgramFolder() + QStringLiteral("/rmdll/"));
        VideoEdit1->LoadRealMediaProfiles();
    });
    // WMA is the format the window opens with.
    tryStep([this] { formats->GlossButton13_Click(); });
}

void Form1::FilterVideo()
{
    if (lblConv) {
        lblConv->setText(VideoModeCaption());
        lblConv->adjustSize();
    }
    // These filters are what the Add Files dialog offers.
    OpenDialogSettings().filters = VideoFilters();
}

void Form1::FilterAudio()
{
    if (lblConv) {
        lblConv->setText(AudioModeCaption());
        lblConv->adjustSize();
    }
    OpenDialogSettings().filters = AudioFilters();
}
