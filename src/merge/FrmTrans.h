#pragma once
// The transition picker "Transitions List": the engine's transitions in a
// list, the length in seconds, and a preview of the chosen effect between
// two stills (a.jpg and b.jpg beside the program) on the picker's own
// engine, started on every selection. "Add" hides it; its close box
// dismisses it without a choice.

#include "engine/EngineFactory.h"
#include "merge/AddTran.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <functional>

class IVideoEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The box of "Add" pressed with no transition chosen.
QString noTransitionChosenText();

// The 70 names of the advanced list; an entry's index is its transition number.
const QStringList& TransitionNameTable();

class FrmTrans : public QDialog
{
    Q_OBJECT
public:
    using EngineFactory = ::EngineFactory;
    // The picker's load runs here: the advanced list filled and its first
    // entry selected, which starts the preview of transition 0.
    FrmTrans(EngineFactory makeEngine, const QString& programFolder, QWidget* parent = nullptr);
    ~FrmTrans() override;

    // Empties the normal list and fills it with these names; nothing selected.
    void fillNormal(const QStringList& names);
    // Shows the picker modal until "Add" hides it (true) or it is closed (false).
    bool runModal();

    // The choice as the list that decides holds it: index -1 and "" for none.
    int chosenNumber() const;
    QString chosenName() const;

    // Handlers.
    void ListNormal_Click();
    void ListTrans_Click();
    void chkadvtran_Click();
    void cmdAdd_Click();

    IVideoEdit* VideoEdit1() const { return m_engine; }
    QLabel* Label2 = nullptr;
    QListWidget* ListNormal = nullptr;
    QLabel* lblDur = nullptr;
    QLabel* lblDurSec = nullptr;
    QLineEdit* txtDur = nullptr;
    QWidget* videoArea = nullptr;
    QPushButton* cmdAdd = nullptr;
    QCheckBox* chkadvtran = nullptr;
    QListWidget* ListTrans = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command5 = nullptr;

    // The transition number of the last preview started, -2 before any.
    int lastPreviewed() const { return m_lastPreviewed; }
    // Milliseconds from the last selection to its preview's first picture; -1 until shown.
    qint64 previewStartMs() const { return m_previewStartMs; }

signals:
    void previewStarted(int number);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void preview(int number);
    void wireList(QListWidget* list, void (FrmTrans::*handler)());

    IVideoEdit* m_engine = nullptr;
    QString m_folder;
    int m_lastPreviewed = -2;
    QElapsedTimer m_selection;
    qint64 m_previewStartMs = -1;
    bool m_waitingFirstPicture = false;
    bool m_previewedThisEvent = false;
    bool m_placed = false;
};

// The merge window's picker: loaded on first use and kept for the program's
// life; closing it with its close box unloads it, so the next use loads it
// afresh (length "2", preview of transition 0).
class FrmTransChooser : public TransitionChooser
{
public:
    FrmTransChooser(FrmTrans::EngineFactory makeEngine, QString programFolder, QWidget* owner);
    ~FrmTransChooser() override;
    bool choose(const QStringList& names, int& number, QString& name, QString& lengthText) override;
    // The loaded picker, loading it when it is not.
    FrmTrans* picker();
    bool loaded() const { return m_picker != nullptr; }

private:
    FrmTrans::EngineFactory m_makeEngine;
    QString m_folder;
    QPointer<QWidget> m_owner;
    QPointer<FrmTrans> m_picker;
};
