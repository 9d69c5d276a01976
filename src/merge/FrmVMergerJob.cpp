// The merge window's Transaction button, Start and cancel: the clip list
// handed to the transition picker's AddTran and to the merge job.
#include "merge/FrmVMerger.h"

#include "convert/BusyState.h"
#include "convert/SettingsPanel.h"
#include "convert/WindowQueueHost.h"
#include "engine/IVideoEdit.h"
#include "merge/AddTran.h"
#include "merge/ClipListView.h"
#include "merge/FrmTrans.h"
#include "merge/MergeJob.h"
#include "shell/AppState.h"
#include "shell/ControlPack.h"
#include "shell/Errors.h"

namespace {

// The clip list as AddTran sees it (rows from 1).
class ListTransitionRows : public TransitionRows
{
public:
    ListTransitionRows(merge::ClipList* rows, merge::ClipListView* view) : m_rows(rows), m_view(view) {}
    int rowCount() const override { return m_rows->rowCount(); }
    bool isTransitionRow(int row) const override
    {
        return m_rows->validIndex(row - 1) && m_rows->row(row - 1).isTransition();
    }
    void insertTransitionRow(int row, int number, const QString& name, int seconds) override
    {
        // Row `row` is the new one: it goes below row `row` - 1.
        if (m_rows->insertTransitionBelow(row - 2, qint16(number), name, seconds))
            m_view->autoSizeName();
    }

private:
    merge::ClipList* m_rows;
    merge::ClipListView* m_view;
};

// The clip list as the merge job reads it (rows from 1).
class ListJobRows : public MergeJobRows
{
public:
    explicit ListJobRows(merge::ClipList* rows) : m_rows(rows) {}
    QList<MergeRow> mergeRows() const override
    {
        QList<MergeRow> out;
        for (const merge::ClipRow& r : m_rows->rows())
            out << (r.isClip() ? MergeRow::clip(r.path, r.start, r.end)
                               : MergeRow{true, r.tag(), QString(), QString(), r.duration});
        return out;
    }
    void setRowDuration(int row, const QString& text) override
    {
        m_rows->setCell(row - 1, merge::ColDuration, text);
    }

private:
    merge::ClipList* m_rows;
};

} // namespace

void FrmVMerger::setupJob()
{
    m_transitionRows = std::make_unique<ListTransitionRows>(m_clips.get(), m_clipView.get());
    m_jobRows = std::make_unique<ListJobRows>(m_clips.get());
    m_jobHost = std::make_unique<WindowQueueHost>(this, panel, busy,
                                                  [this] { return savepath->Text(); });
    m_job = new MergeJob(VideoEdit1, m_jobRows.get(), m_jobHost.get(), this, this);
}

void FrmVMerger::AddTran()
{
    if (!m_chooser)
        m_chooser = std::make_unique<FrmTransChooser>(transitionEngines, ProgramFolder(), this);
    QStringList names;
    if (VideoEdit1)
        names = VideoEdit1->Transitions().names();
    ::AddTran(SelectedRow, *m_transitionRows, names, *m_chooser);
}

void FrmVMerger::StartMergeJob()
{
    m_job->CurrExt = CurrExt;
    m_job->StartMergeJob();
    savepath->setText(m_job->savepath);
}

void FrmVMerger::CancelConversion()
{
    m_job->CancelConversion();
}
