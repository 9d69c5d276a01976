#pragma once
// The output settings panel: the tab control SSTab1 with its eleven settings
// tabs, every list with its entries and defaults, and the handlers that
// switch controls on and off. One widget, shared by the converter window,
// frameshift's window and the merge window.

#include "convert/SettingsStep.h"

#include <QPointer>
#include <QWidget>

#include "engine/IVideoEdit.h"
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class VkCheck;
class VkCommand;
class VkFrame;

class SettingsPanel : public QWidget, public SettingsSource
{
    Q_OBJECT
public:
    explicit SettingsPanel(QWidget* parent = nullptr);

    // The engine the check boxes and "Setting" talk to.
    void setEngine(IVideoEdit* engine) { m_engine = engine; }
    IVideoEdit* engine() const { return m_engine; }

    // The panel's part of the window's load: frame sizes, then every list in
    // order, the engine-filled ones included. Nothing is sent to the engine
    // but the RealMedia folder.
    void load(IVideoEdit* engine, const QString& programFolder);
    const QString& programFolder() const { return m_programFolder; }

    // The settings step on this panel's current values.
    QString applyTo(IVideoEdit& engine) const;
    // Sends the current tab's settings, then asks the engine whether it can
    // take every value typed on it: the refusal of the first it cannot
    // take, or an empty text.
    QString refusal(IVideoEdit& engine) const;

    // Tabs and frames.
    QTabWidget* SSTab1 = nullptr;
    VkFrame* frame(int tab) const;           // vkFrame1 .. vkFrame11
    // The largest text size (down to MinTabPointSize) at which every tab
    // header shows its caption whole within the strip; run again when the
    // panel's font changes.
    void fitTabCaptions();
    static constexpr double MinTabPointSize = 6.0;
    // The tab of the marked format: what Start converts to. A format button
    // sets it and shows it; a header click only shows its own tab.
    void setFormatTab(int tab);             // runs EnableTabControls when the shown tab changes
    // Shows the marked format's tab again (a job starts on it, so the window
    // shows the settings it writes).
    void showFormatTab();
    void EnableTabControls(int tab);

    // Lists set from code run their Click handlers, as a user's choice does.
    void setMpegTypeIndex(int index);
    void set3gpAudioCodecIndex(int index);

    // Handlers.
    void cboMpegType_Click();
    void cbo3gpaudiocodec_Click();
    void chkUseVideoComp_Click();
    void ChkUseAudioComp_Click();
    void chkusewmv9_Click();
    void Command1_Click();

    // SettingsSource: the format's tab (the shown one until a format is chosen).
    int currentTab() const override;
    int index(const QString& control) const override;
    QString text(const QString& control) const override;
    bool checked(const QString& control) const override;
    QString caption(const QString& control) const override;

    // Controls, named as in the window design.
    // AVI
    VkCheck* chkUseVideoComp = nullptr;
    QComboBox* cboVideoCompressor = nullptr;
    VkCommand* Command1 = nullptr;
    VkCheck* ChkUseAudioComp = nullptr;
    QComboBox* cboAudioCompressor = nullptr;
    // MPEG
    QComboBox* cboMpegType = nullptr;
    QComboBox* cboMpegFrameRate = nullptr;
    QLineEdit* txtVideoBitRate = nullptr;
    QComboBox* cboaudiosamplerate = nullptr;
    QComboBox* txtAudioBitRate = nullptr; // an editable list
    QLineEdit* txtMPEGAudioChannel = nullptr;
    QLineEdit* txtmpegwidth = nullptr;
    QLineEdit* txtmpegheight = nullptr;
    VkCheck* chkmpeg169 = nullptr;
    // WMV
    QComboBox* cboWMV = nullptr;
    VkCheck* chkusewmv9 = nullptr;
    QComboBox* cbowmv9 = nullptr;
    // MOV
    QComboBox* cboqtvideocomp = nullptr;
    QComboBox* cboqtaudiocomp = nullptr;
    QComboBox* cboqtaudiochannel = nullptr;
    QLineEdit* txtqtaudiosamplerate = nullptr;
    // RealMedia, iPod, PSP
    QComboBox* cborm = nullptr;
    QLabel* Label43 = nullptr;
    QComboBox* cboipodprofile = nullptr;
    QComboBox* cbopspprofile = nullptr;
    // FLV
    QLineEdit* txtflvvideobitrate = nullptr;
    QLineEdit* txtflvwidth = nullptr;
    QLineEdit* txtflvheight = nullptr;
    QLineEdit* txtflvaudiobitrate = nullptr;
    QLineEdit* txtflvaudiochannel = nullptr;
    QLineEdit* txtflvaudiosamplerate = nullptr;
    // 3GP
    QComboBox* cbo3gpvideocodec = nullptr;
    QComboBox* cbo3gpaudiocodec = nullptr;
    QLineEdit* txt3gpvideobitrate = nullptr;
    QLineEdit* txt3gpaudiosamplerate = nullptr;
    QLineEdit* txt3gpwidth = nullptr;
    QLineEdit* txt3gpheight = nullptr;
    // SWF
    QLineEdit* txtswfvideobitrate = nullptr;
    QLineEdit* txtswfwidth = nullptr;
    QLineEdit* txtswfheight = nullptr;
    QLineEdit* txtswfaudiobitrate = nullptr;
    QLineEdit* txtswfaudiochannel = nullptr;
    QLineEdit* txtswfaudiosamplerate = nullptr;
    // GIF
    QLineEdit* txtgifwidth = nullptr;
    QLineEdit* txtgifheight = nullptr;
    QLineEdit* txtgifmaxcolor = nullptr;
    QLineEdit* txtgifloop = nullptr;
    QLineEdit* txtGIFQuantizer = nullptr;
    VkCheck* chkimprove = nullptr;

signals:
    void currentTabChanged(int tab);

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    QWidget* control(const QString& name) const;

    QList<VkFrame*> m_frames;
    QPointer<IVideoEdit> m_engine;
    QString m_programFolder;
    int m_formatTab = -1;
};
