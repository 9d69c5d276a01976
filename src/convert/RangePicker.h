#pragma once
// The range picker "Video Splitter": the start and end second of one list
// row, chosen on a two-thumb slider over the clip, with a preview of the
// stretch on its own engine, written back into the row.

#include "convert/ConverterVariant.h"
#include "engine/EngineFactory.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class IVideoEdit;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class RangeTool;
class VkCommand;
class VkFrame;
class VkHScroll;
class VkTextBox;

// One row of a list as the picker edits it. The picker keeps it while open
// and writes only while the row is still there.
class RangeRow
{
public:
    virtual ~RangeRow() = default;
    virtual bool alive() const = 0;     // the same row is still in its list
    virtual int rowNumber() const = 0;  // 1-based, 0 when gone
    virtual QString tag() const = 0;
    virtual void setStartEnd(const QString& start, const QString& end) = 0;
    virtual void setTag(const QString& tag) = 0;
};

// A row of a QTreeWidget: columns 5 and 6 hold start and end; the Tag is
// read and written through the list's own accessors. A row removed, or
// replaced by another at the same address, is no longer alive.
class TreeRangeRow : public RangeRow
{
public:
    using TagGetter = std::function<QString(QTreeWidgetItem*)>;
    using TagSetter = std::function<void(QTreeWidgetItem*, const QString&)>;
    TreeRangeRow(QTreeWidget* list, QTreeWidgetItem* item, TagGetter getTag, TagSetter setTag);

    bool alive() const override;
    int rowNumber() const override;
    QString tag() const override;
    void setStartEnd(const QString& start, const QString& end) override;
    void setTag(const QString& tag) override;

private:
    QPointer<QTreeWidget> m_list;
    QTreeWidgetItem* m_item;
    qint64 m_serial;
    TagGetter m_getTag;
    TagSetter m_setTag;
};

class RangePicker : public QDialog
{
    Q_OBJECT
public:
    // makeEngine: the picker's own engine for the preview (none when empty).
    RangePicker(EngineFactory makeEngine, QWidget* parent = nullptr);
    RangePicker(EngineFactory makeEngine, const PickerVariant& variant, QWidget* parent = nullptr);
    ~RangePicker() override;

    // Opens (or retargets) the picker on a row; writeTag: the row's Tag takes
    // the range tag on saving (the converter's lists), else only the columns.
    void open(std::unique_ptr<RangeRow> row, bool writeTag);

    void LoadRangeClip();
    void PreviewRange();
    void SaveSelection();
    void ClearSelection();

    // A thumb's value as Start/End show it: rounded to the slider's
    // resolution (the value of one pixel of track), at most two decimals;
    // a thumb at an end reads that end's value.
    static QString thumbText(double value, double resolution, double minimum, double maximum);

    // What is wrong with a typed range, naming the box ("" when it can be
    // saved): each box a number of seconds ("Not selected" = no limit), the
    // start from 0 and below the end, neither past the clip's length
    // (`length` <= 0: unknown, not checked).
    static QString selectionProblem(const QString& start, const QString& end, double length);
    // Tells the user what selectionProblem() found; true when the boxes are fine.
    bool checkSelection();

    IVideoEdit* VideoEdit1() const { return m_engine; }
    QString Text1;                 // the row's number when opened
    QString Label1;                // the clip's path
    VkTextBox* Stime = nullptr;
    VkTextBox* Etime = nullptr;
    RangeTool* sld = nullptr;
    VkCommand* vkCommand1 = nullptr;  // "Clear selection"
    VkCommand* btnSaveSel = nullptr;  // "Save selection" (Command2 in frameshift's Form4)
    QWidget* videoArea = nullptr;
    // Across the foot of the preview, shown while the last preview failed:
    // the clip's name and why, as a run words it, the reason always whole;
    // a second line (and more) when one is not enough.
    QLabel* previewFailure = nullptr;
    VkFrame* vkFrame1 = nullptr;
    // The seek bar and its two mark buttons lie outside the visible area;
    // loading a clip shows them, or hides them for an ".flv" path.
    VkHScroll* Slider1 = nullptr;
    VkCommand* Command4 = nullptr;    // mark begin
    VkCommand* Command6 = nullptr;    // mark end
    void Command4_Click();
    void Command6_Click();

    const PickerVariant& variant() const { return m_variant; }

signals:
    // A row was written (start, end and maybe the tag).
    void rowWritten(int rowNumber);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reset();
    // Save, Clear and the close button end a picker that unloads when done.
    void unload();
    void onRangeChange(float lower, float upper);
    void onPlayFailed(const QString& reason);
    void stopPreview();
    bool writeRow(const QString& start, const QString& end);

    IVideoEdit* m_engine = nullptr;
    PickerVariant m_variant;
    std::unique_ptr<RangeRow> m_row;
    bool m_writeTag = true;
    bool m_placed = false;
    double m_length = 0;   // the loaded clip's length
};
