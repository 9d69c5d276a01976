// soundshift's window: the mode label and Add Files filter of each start
// word, the start state (WMA chosen, its profile list), adding files, the
// run through the window with its locks, Split and the range saved into
// the row, the close button.
#include "FakeVideoEdit.h"
#include "MarkLook.h"
#include "TextContrast.h"
#include "../convert/QtPrinters.h"

#include "audioapp/AudioFormatButtons.h"
#include "audioapp/AudioRun.h"
#include "audioapp/AudioSettingsTabs.h"
#include "audioapp/Form1.h"
#include "audioapp/InputMode.h"
#include "controls/GlossButton.h"
#include "convert/BusyState.h"
#include "convert/FileList.h"
#include "convert/FormatButtons.h"
#include "convert/FrmVMain.h"
#include "convert/RangePicker.h"
#include "shell/AppState.h"
#include "shell/ControlPack.h"
#include "shell/RangeTag.h"
#include "RecordingDesktopService.h"
#include "RecordingMessageService.h"
#include "ScriptedDialogService.h"

#include <QComboBox>
#include <QSet>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>

namespace {

class Form1Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setProgramFolder(QStringLiteral(QUILLON_BIN_DIR));
        engine.systemProfiles = EngineCollection({"Video A", "Voice", "Music", "Radio"},
                                                 {false, true, true, true});
    }
    void TearDown() override
    {
        setProgramFolder(QString());
        InputMode = InputModeAudio;
    }
    std::unique_ptr<Form1> open(qint32 mode)
    {
        InputMode = mode;
        auto w = std::make_unique<Form1>(&engine);
        w->setProgramEnd([this] { ++ends; });
        return w;
    }
    QString file(const QString& name, qint64 bytes = 100)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 's'));
        return dir.filePath(name);
    }

    QTemporaryDir dir;
    FakeVideoEdit engine;
    RecordingMessageService boxes;
    ScriptedDialogService dialogs;
    int ends = 0;
};

} // namespace

TEST_F(Form1Test, EachStartWordGivesItsLabelAndFilter)
{
    const struct { qint32 mode; const char* caption; const char* firstFilter; } modes[] = {
        {InputModeVideo, "Video to Audio", "All Video Formats"},
        {InputModeAudio, "Audio to Audio", "All Audio Formats"},
    };
    for (const auto& m : modes) {
        auto w = open(m.mode);
        ASSERT_NE(w->lblConv, nullptr);
        EXPECT_EQ(w->lblConv->text(), m.caption);
        // It reads clearly on the dark title band of the picture.
        if (!w->picture().isNull()) {
            EXPECT_GE(testkit::contrastOnPicture(w->picture(), *w->lblConv), 4.5);
        }
        w->btnAddFiles_Click();   // cancelled: no file, no message
        ASSERT_FALSE(dialogs.filters.isEmpty());
        EXPECT_TRUE(dialogs.filters.last().first().startsWith(m.firstFilter));
        EXPECT_EQ(dialogs.titles.last(), "Add Video files");
        EXPECT_TRUE(boxes.boxes.isEmpty());
    }
}

TEST_F(Form1Test, OpensOnWmaWithTheSecondAudioOnlyProfile)
{
    auto w = open(InputModeAudio);
    EXPECT_EQ(w->objectName(), "Form1");
    EXPECT_EQ(w->windowTitle(), "Velmora launchpad");
    EXPECT_EQ(w->size(), QSize(779, 603));   // 11685 x 9045 twips
    EXPECT_EQ(w->SSTab1->Tab(), audio::TabWma);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w->formats->button(i)->ColorBright(),
                  w->formats->button(i) == w->formats->GlossButton13 ? 0x0000FFu : 0x808080u);
    EXPECT_EQ(w->SSTab1->Combowma->count(), 3);
    EXPECT_EQ(w->SSTab1->Combowma->currentText(), "Music");
    EXPECT_EQ(w->busy->cmdStart->Caption(), "Start");
    EXPECT_EQ(w->GlossButton7->Caption(), "Split");
    EXPECT_EQ(w->savepath->Text(), DefaultOutputFolder());
    // The RealMedia folder goes to the engine before its profiles are read.
    const int folder = engine.calls.indexOf("set RealMediaFolder=" + ProgramFolder() + "/rmdll/");
    ASSERT_GE(folder, 0);
    EXPECT_EQ(engine.calls.indexOf("LoadRealMediaProfiles()"), folder + 1);
    // No video settings reach this window's engine.
    EXPECT_EQ(engine.count("set OutputFormat"), 0);
}

// The window is a pixel wider than its picture: the last column carries the
// picture's edge on, key corners included, instead of a strip of bare face.
TEST_F(Form1Test, ThePictureCoversTheWholeWidth)
{
    auto w = open(InputModeAudio);
    ASSERT_FALSE(w->picture().isNull());
    ASSERT_EQ(w->width(), 779);
    const QImage& pic = w->picture();
    EXPECT_EQ(pic.size(), w->size());
    for (int y = 0; y < pic.height(); ++y)
        ASSERT_EQ(pic.pixel(778, y), pic.pixel(777, y)) << "row " << y;
    const QImage shown = w->grab().toImage();
    for (int y : {100, 300, 500})
        EXPECT_EQ(shown.pixel(778, y), shown.pixel(777, y)) << "row " << y;
    // The shape leaves the corner's key pixels out in the last column too.
    const QRegion shape = w->mask();
    for (int y = 0; y < pic.height(); ++y)
        EXPECT_EQ(shape.contains(QPoint(778, y)), shape.contains(QPoint(777, y))) << "row " << y;
}

TEST_F(Form1Test, AddedRowsAreNotProbedAndReadNotSelected)
{
    auto w = open(InputModeAudio);
    const QString a = file("a.mp3"), b = file("b.wav");
    dialogs.openAnswers = {{a, b}, {a}};
    w->btnAddFiles_Click();
    w->btnAddFiles_Click();
    FileList* list = w->list();
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->cell(2, FileList::ColNumber), "2");
    EXPECT_EQ(list->cell(1, FileList::ColDuration), "- : -");
    EXPECT_EQ(list->cell(1, FileList::ColProgress), "0%");
    EXPECT_EQ(list->cell(1, FileList::ColStart), "Not selected");
    EXPECT_EQ(list->cell(1, FileList::ColEnd), "Not selected");
    EXPECT_EQ(engine.count("MediaDuration"), 0);
    EXPECT_EQ(boxes.texts(), QStringList({"File or more already exists in the list."}));
}

// In either mode, names typed with their full paths from two folders are
// all listed.
TEST_F(Form1Test, FilesTypedWithFullPathsFromTwoFoldersAreAllAdded)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("b"));
    for (qint32 mode : {InputModeAudio, InputModeVideo}) {
        SCOPED_TRACE(mode);
        auto w = open(mode);
        const QString first = file(mode == InputModeAudio ? "a.mp3" : "clip.wmv");
        const QString second = file(mode == InputModeAudio ? "b/b.wav" : "b/phone.mp4");
        const QString third = file(mode == InputModeAudio ? "b/c.ogg" : "b/other.avi");
        dialogs.openAnswers = {{first, second, third}};
        w->btnAddFiles_Click();
        FileList* list = w->list();
        ASSERT_EQ(list->rowCount(), 3);
        EXPECT_EQ((QStringList{list->rowTag(1), list->rowTag(2), list->rowTag(3)}),
                  (QStringList{first, second, third}));
        EXPECT_EQ(list->cell(2, FileList::ColName), QFileInfo(second).fileName());
        EXPECT_TRUE(boxes.boxes.isEmpty());
    }
}

TEST_F(Form1Test, StartExportsEveryRowAndLocksTheFormatsMeanwhile)
{
    auto w = open(InputModeVideo);
    const QString a = file("a.mp4"), b = file("b.avi");
    engine.durations[a] = 30;
    engine.durations[b] = 40;
    dialogs.openAnswers = {{a, b}};
    w->btnAddFiles_Click();
    w->savepath->setText(dir.filePath("out"));
    emit w->formats->GlossButton11->Click();   // MP3
    w->SSTab1->Combo2->setEditText("192");
    boxes.defaultAnswer = MessageService::AnswerNo;
    emit w->busy->cmdStart->Click();
    EXPECT_EQ(engine.count("Save2MP3(" + dir.filePath("out") + "/a.mp3,44100,192)"), 1);
    EXPECT_FALSE(w->vkFrame12->isEnabled());
    // The locked strip still shows which format is written.
    EXPECT_EQ(captionsLookingMarked(std::array{w->formats->GlossButton11, w->formats->GlossButton13,
                                               w->formats->GlossButton1, w->formats->GlossButton14,
                                               w->formats->GlossButton17}),
              QStringList{"MP3"});
    EXPECT_FALSE(w->SSTab1->vkFrame13->isEnabled());
    EXPECT_FALSE(w->btnAddFiles->Enabled());
    EXPECT_FALSE(w->GlossButton10->Enabled());
    EXPECT_TRUE(w->GlossButton7->Enabled());   // Split stays usable
    EXPECT_TRUE(w->GlossButton9->Enabled());
    // The fake engine writes nothing: the outputs are made here.
    auto write = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("ID3", 3) == 3;
    };
    ASSERT_TRUE(write(dir.filePath("out") + "/a.mp3"));
    engine.emitFinished();
    ASSERT_TRUE(write(dir.filePath("out") + "/b.mp3"));
    EXPECT_EQ(engine.count("Save2MP3(" + dir.filePath("out") + "/b.mp3,44100,192)"), 1);
    engine.emitFinished();
    EXPECT_EQ(w->list()->cell(1, FileList::ColProgress), "Completed");
    EXPECT_EQ(w->list()->cell(2, FileList::ColProgress), "Completed");
    EXPECT_TRUE(boxes.texts().contains(AudioRun::closingQuestion()));
    EXPECT_TRUE(w->vkFrame12->isEnabled());
    EXPECT_TRUE(w->SSTab1->vkFrame13->isEnabled());
    EXPECT_EQ(w->run->QueueIndex(), "0");
}

// Every control a run reads is copied at Start: each is set before Start,
// changed once the run has begun, and rows 2 and 3 are still exported with
// the values of Start. The controls and the export each makes are the tabs'
// own list; a list on the tabs that no case names fails the test.
TEST_F(Form1Test, EveryControlARunReadsKeepsItsValueFromStart)
{
    struct Control
    {
        const char* name;
        QString start, later;   // the text of an editable list, else the entry chosen
    };
    struct Case
    {
        const char* name;
        std::function<GlossButton*(AudioFormatButtons&)> button;
        std::vector<Control> controls;
        QString exportCall;     // the export of Start's values, %1 the output
        QString ext;
        QStringList before;     // the settings the export sends first
    };
    const Case cases[] = {
        {"MP3", [](AudioFormatButtons& f) { return f.GlossButton11; },
         {{"Combo1", "48000", "22050"}, {"Combo2", "192", "64"}}, "Save2MP3(%1,48000,192)", ".mp3", {}},
        {"WAV", [](AudioFormatButtons& f) { return f.GlossButton1; },
         {{"Combo3", "1", "2"}, {"Combo4", "22050", "48000"}, {"Combo5", "1", "2"}},
         "Save2WAV(%1,1,22050,1)", ".wav", {}},
        {"WMA", [](AudioFormatButtons& f) { return f.GlossButton13; },
         {{"Combowma", "Music", "Radio"}}, "Save2WMA(%1)", ".wma", {"set ProfileIndex=2"}},
        {"M4A", [](AudioFormatButtons& f) { return f.GlossButton17; },
         {{"Combo6", "48000", "22050"}, {"Combo7", "96000", "64000"}, {"Combo8", "1", "2"}},
         "Save2M4a(%1,96000,48000,1)", ".m4a", {}},
        {"AMR", [](AudioFormatButtons& f) { return f.GlossButton14; }, {}, "Save2AMR(%1)", ".amr", {}},
    };
    const auto set = [](QComboBox* list, const QString& value) {
        if (list->isEditable())
            list->setEditText(value);
        else
            list->setCurrentIndex(list->findText(value));
    };
    QSet<QString> listed, onTabs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open(InputModeAudio);
        const QString a = file("a.wav"), b = file("b.wav"), cc = file("c.wav");
        for (const QString& path : {a, b, cc})
            engine.durations[path] = 30;
        dialogs.openAnswers = {{a, b, cc}};
        w->btnAddFiles_Click();
        ASSERT_EQ(w->list()->rowCount(), 3);
        const QString out = dir.filePath("out");
        w->savepath->setText(out);
        emit c.button(*w->formats)->Click();
        std::vector<QComboBox*> lists;
        for (const Control& k : c.controls) {
            auto* list = w->SSTab1->findChild<QComboBox*>(QString::fromLatin1(k.name));
            ASSERT_NE(list, nullptr) << k.name;
            lists.push_back(list);
            set(list, k.start);
            listed << QString::fromLatin1(k.name);
        }
        for (QComboBox* found : w->SSTab1->findChildren<QComboBox*>())
            onTabs << found->objectName();

        engine.clearCalls();
        boxes.defaultAnswer = MessageService::AnswerNo;
        emit w->busy->cmdStart->Click();
        const auto exported = [&](const char* name) {
            return c.exportCall.arg(out + "/" + name + c.ext);
        };
        EXPECT_EQ(engine.count(exported("a")), 1) << engine.calls.join("|").toStdString();

        // Rows 2 and 3 start after every control has changed.
        engine.clearCalls();
        for (size_t i = 0; i < lists.size(); ++i)
            set(lists[i], c.controls[i].later);
        engine.emitFinished();
        engine.emitFinished();
        engine.emitFinished();
        QStringList want;
        for (const char* name : {"b", "c"})
            want << c.before << exported(name);
        QStringList sent = engine.calls.filter("Save2");
        sent += engine.calls.filter("set ProfileIndex");
        std::sort(sent.begin(), sent.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(sent, want);
        EXPECT_FALSE(w->run->isBusy());
    }
    // Every list on the tabs is named by a case.
    QStringList found = onTabs.values(), named = listed.values();
    found.sort();
    named.sort();
    EXPECT_EQ(found, named);
}

TEST_F(Form1Test, BadSettingTextIsReportedAtStart)
{
    auto w = open(InputModeAudio);
    dialogs.openAnswers = {{file("a.mp3")}};
    w->btnAddFiles_Click();
    emit w->formats->GlossButton17->Click();   // M4A
    w->SSTab1->Combo8->setEditText("two");
    emit w->busy->cmdStart->Click();
    EXPECT_EQ(engine.count("Save2"), 0);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes.first().text.contains("\"two\""));
    EXPECT_TRUE(w->vkFrame12->isEnabled());
}

TEST_F(Form1Test, SplitSavesTheRangeIntoTheRowAndNeverIntoARemovedOne)
{
    auto w = open(InputModeAudio);
    const QString a = file("a.mp3"), b = file("b.mp3");
    dialogs.openAnswers = {{a, b}};
    w->btnAddFiles_Click();
    w->FilesListLV->setCurrentItem(w->FilesListLV->topLevelItem(0));
    w->FilesListLV->topLevelItem(0)->setSelected(true);
    emit w->GlossButton7->Click();
    RangePicker* picker = w->frmVSplitter;
    ASSERT_NE(picker, nullptr);
    picker->Stime->setText("12.5");
    picker->Etime->setText("40");
    picker->SaveSelection();
    EXPECT_EQ(w->list()->rowTag(1), a + "*/*12.5*/*40");
    EXPECT_EQ(w->list()->cell(1, FileList::ColStart), "12.5");
    EXPECT_EQ(w->list()->cell(1, FileList::ColEnd), "40");

    // Opened on row 1, which is then removed: saving writes nowhere.
    w->FilesListLV->setCurrentItem(w->FilesListLV->topLevelItem(0));
    w->FilesListLV->topLevelItem(0)->setSelected(true);
    emit w->GlossButton7->Click();
    picker = w->frmVSplitter;
    ASSERT_NE(picker, nullptr);
    w->btnRemoveSel_Click();
    ASSERT_EQ(w->list()->rowCount(), 1);
    picker->Stime->setText("1");
    picker->Etime->setText("2");
    picker->SaveSelection();
    EXPECT_EQ(w->list()->rowTag(1), b);
}

TEST_F(Form1Test, LoadsWithoutAnEngine)
{
    // A window whose engine could not be made still opens, with WMA chosen.
    InputMode = InputModeAudio;
    Form1 w(nullptr);
    w.setProgramEnd([] {});
    EXPECT_EQ(w.VideoEdit1, nullptr);
    EXPECT_EQ(w.SSTab1->Tab(), audio::TabWma);
    EXPECT_EQ(w.formats->GlossButton13->ColorBright(), 0x0000FFu);
    EXPECT_EQ(w.busy->cmdStart->Caption(), "Start");
}

TEST_F(Form1Test, CloseEndsTheProgram)
{
    auto w = open(InputModeAudio);
    emit w->GlossButton5->Click();
    EXPECT_EQ(ends, 1);
}

// The captions of the locked output frame grey with its buttons and folder
// box, and are white again once the run is over: in soundshift and in the
// converter window alike.
TEST_F(Form1Test, LockedOutputCaptionsGreyWithTheirFrame)
{
    auto sound = open(InputModeAudio);
    FrmVMain converter(&engine);
    converter.setProgramEnd([] {});
    struct Case
    {
        const char* name;
        FrmVMain* window;
        QLabel* label;
    } const cases[] = {
        {"soundshift Output file Type:", sound.get(), sound->formats->Label67},
        {"soundshift Output Folder :", sound.get(), sound->Label71},
        {"converter Output file Type:", &converter, converter.formatButtons->Label67},
        {"converter Output Folder :", &converter, converter.Label71},
    };
    // Pixels near the caption's white in the label's place on the window,
    // where what lies under the label (a neighbour's light edge) is not.
    auto whitePixels = [](const Case& c) {
        const QRect place(c.label->mapTo(c.window, QPoint(0, 0)), c.label->size());
        auto shoot = [&] {
            return c.window->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage shot = shoot();
        c.label->hide();
        const QImage under = shoot();
        c.label->show();
        auto white = [](QRgb p) { return qMin(qMin(qRed(p), qGreen(p)), qBlue(p)) >= 224; };
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                count += white(shot.pixel(x, y)) && !white(under.pixel(x, y));
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.label, nullptr);
        EXPECT_GT(whitePixels(c), 5) << "white while usable";
        c.window->busy->basy();
        EXPECT_FALSE(c.label->isEnabled());
        EXPECT_EQ(whitePixels(c), 0) << "greyed while locked";
        c.window->busy->unbasy();
        EXPECT_GT(whitePixels(c), 5) << "white again";
    }
}
