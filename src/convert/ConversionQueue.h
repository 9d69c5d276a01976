#pragma once
// The conversion run of the converter window: one output file per list row,
// converted in list order, each render started from the engine's
// RenderFinished of the previous one. The fields are the window's
// conversion queue, kept as text like the window shows and compares them.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include "engine/IVideoEdit.h"

// The file list as the run sees it; rows are numbered from 1.
class QueueRows
{
public:
    virtual ~QueueRows() = default;
    virtual int rowCount() const = 0;
    virtual QString rowTag(int row) const = 0;      // path or range tag
    virtual QString rowFileName(int row) const = 0; // the "File Name" cell
    virtual void setRowDuration(int row, const QString& text) = 0;
    virtual void setRowProgress(int row, const QString& text) = 0;
};

// What the run needs from its window: settings, looks, questions, the shell.
class QueueHost
{
public:
    enum class Icon { None, Information, Warning, Critical };
    virtual ~QueueHost() = default;

    virtual QString outputFolder() const = 0;
    // The settings step; answers the output extension (null when no tab block ran).
    virtual QString applySettings(IVideoEdit& engine) = 0;
    // At Start: shows the tab of the format the job writes (a look only).
    virtual void showJobFormat() {}
    // At Start: takes the settings the job runs with, as they are now, and
    // answers why they cannot make the output (the first value the format
    // cannot take, with what it takes); empty when they can.
    virtual QString takeJobSettings(IVideoEdit& engine);

    // The busy look, switched on and off in two parts each.
    virtual void busyOnFirst() = 0;
    virtual void busyOnSecond() = 0;
    virtual void busyOffFirst() = 0;
    virtual void busyOffSecond() = 0;
    // The parts of a cancel that belong to the look: unlock, then hide the
    // cancel button, the animation and the working text.
    virtual void unlockControls() = 0;
    virtual void hideBusyIndicators() = 0;
    virtual void hideProgress() = 0;

    // The window's preview state; the run stops the engine's playback itself.
    // The windows show no preview of their own: nothing to put back.
    virtual void stopPreview() {}
    virtual void progressChanged(double minimum, double maximum, double value) = 0;

    virtual void message(const QString& text, Icon icon) = 0;
    // Yes/No (or OK/Cancel) question; true for Yes (OK).
    virtual bool ask(const QString& text, Icon icon, bool yesNo) = 0;
    virtual void openFolder(const QString& path) = 0;

    // Whether a finished render really left its file.
    virtual bool outputWritten(const QString& path) const;
    // Whether a row's file is still there and can be read when its turn comes.
    virtual bool inputReadable(const QString& path) const;
    // Creates a missing output folder; false when it cannot be made.
    virtual bool makeFolder(const QString& path);
    // Closes an open question with this text as if it was declined.
    virtual void dismissQuestion(const QString& text);
    // One entry in the error log (the controls' reporter by default).
    virtual void logError(const QString& entry);
};

class ConversionQueue : public QObject
{
    Q_OBJECT
public:
    ConversionQueue(IVideoEdit* engine, QueueRows* rows, QueueHost* host, QObject* parent = nullptr);

    // Queue fields.
    QString ItemCount() const;
    const QString& QueueIndex() const { return m_queueIndex; }
    const QString& LastIndex() const { return m_lastIndex; }
    const QString& CurrentPath() const { return m_currentPath; }
    const QString& CurrentName() const { return m_currentName; }
    const QString& OutputExtension() const { return m_outputExtension; }
    const QString& VideoFile() const { return m_videoFile; }
    const QString& VideoStart() const { return m_videoStart; }
    const QString& VideoStop() const { return m_videoStop; }
    const QString& AudioFile() const { return m_audioFile; }
    const QString& AudioStart() const { return m_audioStart; }
    const QString& AudioStop() const { return m_audioStop; }
    const QString& txtTime() const { return m_time; }

    bool isRendering() const { return m_rendering; }
    bool isBusy() const { return m_busy; }
    // Output files of the current batch, in the order their renders started.
    const QStringList& outputs() const { return m_outputList; }

    // The progress bar's numbers (the widget mirrors them through the host).
    double progressMaximum() const { return m_progMax; }
    double progressValue() const { return m_progValue; }
    // Every value set writes the row's progress text.
    void setProgressValue(double value);

    // The Start button.
    void ConvertCurrentItem();
    void PrepareCurrentItem();
    // CurrentPath and CurrentName follow QueueIndex alone. A click on the
    // list does not touch them: a row clicked during a run would otherwise
    // be converted next, under the queued row's name.
    void LoadQueueItem();
    void CancelConversion();
    void ShowRowProgress();

    // A free output path in `folder` for `name` + `extension`: never an input
    // of the list, an earlier output of this batch or an existing file;
    // "name (2).ext", "name (3).ext" ... otherwise.
    QString freeOutputPath(const QString& folder, const QString& name, const QString& extension) const;

    static QString durationText(double end);

    // Row progress texts of our own for rows that could not be converted;
    // short enough for the Progress column (the reasons go in the closing box).
    static QString skippedText();
    static QString failedText();
    static QString cancelQuestion();
    // Why a row was skipped: its file gave no length.
    static QString noLengthReason();
    // Rows of a batch that did not convert, grouped by their reason.
    struct Unconverted
    {
        QString reason;
        QStringList names;
    };
    // The closing box of a batch in which `failed` of `total` rows did not
    // convert, each reason once with the names of its rows; a question
    // unless no row converted.
    static QString failedBatchText(int failed, int total, const QList<Unconverted>& groups);
    // An output written under a new name because its own was taken. The
    // input is named, since inputs of one name (clip.mp4, clip.mkv) share
    // the name they wanted.
    struct Renamed
    {
        QString input;    // "clip.mkv"
        QString written;  // "clip (2).avi"
    };
    // The closing box's lines on the outputs written under a new name, with
    // a blank line after them; empty when there were none.
    static QString renamedText(const QList<Renamed>& renamed);

    // The question after the last row (each program words it its own way).
    void setClosingQuestion(const QString& text) { m_closingQuestion = text; }

signals:
    // A render of the batch has ended: the bar is full, the queue not yet
    // examined.
    void itemFinished();

public slots:
    void onRenderFinished(bool succeeded, const QString& reason);
    void onRenderProgress(double position, double total);
    void onFrameTick(double time);

protected:
    // Started: a job runs and the queue moved on; Stopped: the batch rests
    // on this row until cancelled; Skipped: the row is done, the next follows.
    enum class Step { Started, Stopped, Skipped };
    // Whether a new batch may start; a refusal reports its reason itself.
    // By default the window's typed settings are judged by the engine.
    virtual bool readyToStart();
    // Turns the prepared row into a job: the converters render its picture
    // and sound with the panel's settings.
    virtual Step startRow();
    // A job into output has started: the name is taken and the queue moves on.
    void rowStarted(const QString& output);
    // The row's job was refused: the row reads failedText() and the batch's
    // closing text gives the reason.
    void rowFailed(int row, const QString& reason);
    // The current row did not convert, for this reason: it is counted and
    // named in the closing box.
    void noteFailure(const QString& reason);
    void setOutputExtension(const QString& extension) { m_outputExtension = extension; }
    IVideoEdit* engine() const { return m_engine; }
    QueueRows* rows() const { return m_rows; }
    QueueHost* host() const { return m_host; }
    void stopPreview();

private:
    Step convertOne();
    bool advance();                 // false when the queue became "com"
    void finishBatch();
    void noteRowFailure(const QString& name, const QString& reason);
    QString closingText(const QString& text) const;
    bool startLateRow();            // a row added while the last one rendered
    void setQueueIndex(const QString& value);
    int renderingRow() const;       // row whose progress shows, 0 when none

    QPointer<IVideoEdit> m_engine;
    QueueRows* m_rows;
    QueueHost* m_host;

    QString m_queueIndex = QStringLiteral("0");
    QString m_lastIndex;
    QString m_currentPath;
    QString m_currentName;
    QString m_outputExtension;
    QString m_videoFile;
    QString m_videoStart = QStringLiteral("0");
    QString m_videoStop = QStringLiteral("0");
    QString m_audioFile;
    QString m_audioStart = QStringLiteral("0");
    QString m_audioStop = QStringLiteral("0");
    QString m_time = QStringLiteral("0.00");
    QString m_closingQuestion = QStringLiteral(
        "All Conversion Processes Finished! Do you want explorer the output folder?");

    double m_progMax = 100;
    double m_progValue = 1;

    bool m_prepared = false;   // the last preparation found a usable length
    bool m_rendering = false;  // a render of ours is running: only then do engine events count
    bool m_busy = false;
    bool m_inConvert = false;
    bool m_cancelAsked = false;     // the cancel question is open
    quint64 m_batch = 0;            // counts batches, so a stale answer is known
    int m_renderCount = 0;          // rows of this batch that ended: rendered, failed or skipped
    int m_failedCount = 0;          // rows of this batch that did not convert
    QList<Unconverted> m_failed;    // their names, by reason
    QStringList m_adjustments;      // values the batch's outputs held only as others
    QList<Renamed> m_renamed;       // outputs of the batch written under a new name
    QString m_currentOutput;
    QSet<QString> m_outputSet;
    QStringList m_outputList;
};
