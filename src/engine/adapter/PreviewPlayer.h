#pragma once
// Preview playback of a timeline: the render pipeline runs on a worker
// thread into a frame-callback sink, and the UI thread shows each picture
// when its time comes and feeds the sound to the default audio output.
//
// - The picture is drawn in a child widget that fills the display area; with
//   no area the preview is invisible. With no sound device, or a format the
//   device refuses, it is silent. Neither is an error.
// - tick(time) carries the preview's time in seconds: once per picture shown
//   (about ten times a second when there is no picture), and once more with
//   the length played at the end, after which finished() is emitted. Like a
//   render, playback ends where a clip's data ends when that comes before
//   the clip's planned end. A render that fails (a file gone since it was
//   added, a picture that cannot be decoded) plays what it gave and then
//   finishes unsucceeded, with the render's reason.
// - start() while playing stops the old playback first; stop() ends the
//   worker and returns once it has ended; no tick or finished follows it.

#include "engine/core/Timeline.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

class PreviewDisplay;
struct PreviewFeed;

class PreviewPlayer : public QObject
{
    Q_OBJECT
public:
    explicit PreviewPlayer(QObject* parent = nullptr);
    ~PreviewPlayer() override;

    // Where the picture goes; may change at any time, also while playing.
    void setArea(QWidget* area);
    QWidget* area() const { return m_area; }

    // Plays a copy of `timeline` from its start. False (and why) when there
    // is nothing to play; a running playback is stopped in any case.
    bool start(const Timeline& timeline, std::string& why);
    void stop();
    bool isPlaying() const { return m_feed != nullptr; }

    // The widget showing the picture (null when there is no area).
    QWidget* display() const;

signals:
    void tick(double time);
    void finished(bool succeeded, const QString& reason);

private:
    void onTimer();
    void startSound();
    void feedSound(double now);
    void finishPlayback();

    QPointer<QWidget> m_area;
    QPointer<QWidget> m_display;   // a PreviewDisplay
    PreviewDisplay* displayWidget() const;
    std::shared_ptr<PreviewFeed> m_feed;
    struct Clock;
    std::unique_ptr<Clock> m_clock;
};
