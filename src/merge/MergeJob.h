#pragma once
// The merge job: the Save dialog, the list check, the busy look, the
// settings of the current tab, one timeline of every clip row with the
// transitions between them, one render, and the closing question that
// plays the output file.

#include "convert/ConversionQueue.h"
#include "merge/MergeTimeline.h"

#include <QObject>
#include <QPointer>
#include <functional>

class IVideoEdit;
class QWidget;

// The merge list as the job reads it; rows are numbered from 1.
class MergeJobRows
{
public:
    virtual ~MergeJobRows() = default;
    virtual QList<MergeRow> mergeRows() const = 0;
    virtual void setRowDuration(int row, const QString& text) = 0;
};

class MergeJob : public QObject
{
    Q_OBJECT
public:
    // host gives the settings, the busy look and the boxes; owner is the
    // Save dialog's owner.
    MergeJob(IVideoEdit* engine, MergeJobRows* rows, QueueHost* host, QWidget* owner,
             QObject* parent = nullptr);

    // The output extension without its dot, as the format buttons set it.
    QString CurrExt = QStringLiteral("wmv");
    // The output file of the last Start.
    QString savepath;

    const QString& QueueIndex() const { return m_queueIndex; }
    const QString& CurrentPath() const { return m_currentPath; }
    const QString& txtTime() const { return m_time; }
    bool isBusy() const { return m_busy; }
    bool isRendering() const { return m_rendering; }
    double progressMaximum() const { return m_progMax; }
    double progressValue() const { return m_progValue; }

    // The Start button.
    void StartMergeJob();
    void ChooseOutputFile();
    // The busy button.
    void CancelConversion();

    // How a refused render is explained; the engine's own reason by default.
    void setRefusalReason(std::function<QString()> reason) { m_refusalReason = std::move(reason); }

public slots:
    void onRenderFinished(bool succeeded, const QString& reason);
    void onRenderProgress(double position, double total);
    void onFrameTick(double time);

private:
    void prepareFirstRow();
    void stopPreview();
    void setProgress(double value);
    void backToIdle();
    bool isInput(const QString& path) const;

    QPointer<IVideoEdit> m_engine;
    MergeJobRows* m_rows;
    QueueHost* m_host;
    QPointer<QWidget> m_owner;
    std::function<QString()> m_refusalReason;

    QString m_queueIndex = QStringLiteral("0");
    QString m_currentPath;
    QString m_time = QStringLiteral("0.00");
    double m_progMax = 100;
    double m_progValue = 1;
    bool m_busy = false;
    bool m_rendering = false;
    bool m_cancelAsked = false; // the cancel question is open
    QStringList m_adjustments;   // values the output holds only as others
};

// The reason the engine gave for its last refusal ("" when it gave none).
QString EngineFailureReason(IVideoEdit* engine);
