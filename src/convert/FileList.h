#pragma once
// The converter window's file list: one row per input file, in report view
// with seven columns; files come in through the Open dialog or by being
// dropped on the list, are probed with the engine (a length of 0 is
// refused) and leave by removal or clearing. A row's Tag holds the file's
// path or, once a range was chosen, its range tag.

#include "convert/ConversionQueue.h"
#include "convert/ConverterVariant.h"

#include <QPointer>

#include <functional>
#include <QStringList>
#include <QTreeWidget>

class IVideoEdit;
class QMimeData;

// FilesListLV: a report-view list that takes files dropped on it and
// reports the release of a mouse button.
class FileListView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit FileListView(QWidget* parent = nullptr);

    // What a drop carries: files (their local paths go to OLEDragDrop) or
    // anything else (ignored). Answers whether the drop was taken.
    bool handleDrop(const QMimeData* data);

signals:
    // The local paths of a drop of files, in the drop's order; other entries
    // of the drop (web addresses ...) are left out.
    void OLEDragDrop(const QStringList& paths);
    // Button 1 left, 2 right, 4 middle; the pointer's global position.
    void MouseUp(int button, const QPoint& globalPos);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class FileList : public QueueRows
{
public:
    enum Column { ColNumber, ColName, ColSize, ColDuration, ColProgress, ColStart, ColEnd };

    FileList(FileListView* view, IVideoEdit* engine, QWidget* owner);

    // The program's add rules (splicer's by default).
    void setRules(const AddRules& rules) { m_rules = rules; }
    const AddRules& rules() const { return m_rules; }

    FileListView* view() const { return m_view; }

    // Report view and the seven columns.
    void CreateListColumns();
    // Adds one file. True: added or already listed; false: refused.
    bool AddFileToList(const QString& folder, const QString& name);
    // Whether some row's Tag is exactly this path (paths are case-sensitive here).
    bool IsInList(const QString& path) const;

    // Add Files: the Open dialog, then every chosen file.
    void addFromDialog();
    // Files dropped on the list.
    void addDropped(const QStringList& paths);

    // The add loops every list shares; `add` takes one file (folder, name)
    // and answers false when it refused it. addChosenFiles shows the Open
    // dialog with the current settings and answers whether every chosen file
    // was taken; addDroppedFiles answers whether one was refused or none of
    // the paths was a file path.
    using AddOne = std::function<bool(const QString& folder, const QString& name)>;
    static bool addChosenFiles(QWidget* owner, const AddOne& add);
    static bool addDroppedFiles(const QStringList& paths, const AddOne& add);
    // Runs one add; an error it throws is shown in a box and counts as refused.
    static bool addReporting(QWidget* owner, const std::function<bool()>& add);
    // Removes every selected row and renumbers the rest.
    void removeSelected();
    void clear();

    QString ItemCount() const { return QString::number(rowCount()); }

    // Rows by number, from 1.
    QTreeWidgetItem* row(int number) const;
    QString cell(int number, Column column) const;
    void setCell(int number, Column column, const QString& text);
    void setRowTag(int number, const QString& tag);
    static QString tagOf(const QTreeWidgetItem* item);
    static void setTagOf(QTreeWidgetItem* item, const QString& tag);

    // QueueRows.
    int rowCount() const override;
    QString rowTag(int number) const override;
    QString rowFileName(int number) const override;
    void setRowDuration(int number, const QString& text) override;
    void setRowProgress(int number, const QString& text) override;

private:
    void reportBatch(bool refused);
    bool addOne(const QString& folder, const QString& name);

    QPointer<FileListView> m_view;
    int m_followedRow = 0;    // the row setRowProgress last scrolled to
    QPointer<IVideoEdit> m_engine;
    QPointer<QWidget> m_owner;
    AddRules m_rules = splicerConverter().add;
    bool m_unreadableSeen = false;   // an entry of this batch could not be read
};
