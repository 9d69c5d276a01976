#pragma once
// AniGif: plays an animated GIF (the windows' busy animation). LoadFile cuts
// the file into frames (in memory), sizes the control to the GIF's logical
// screen and plays the frames with their delays and disposal, looping until
// stopped. The display keeps its image; frames are drawn unscaled from the
// top left corner.

#include "GifSplitter.h"

#include <QImage>
#include <QWidget>

class QTimer;

class AniGif : public QWidget
{
    Q_OBJECT
public:
    explicit AniGif(QWidget* parent = nullptr);
    ~AniGif() override;

    void LoadFile(const QString& FileName, bool DoNotStart);
    void StopAnimate(bool StopAtFirstFrame, bool StopAtOnce);
    void RestartAnimate();
    void NextFrame();
    void FinishCycleFast();
    void setBackColor(quint32 color);
    bool TimerStatus() const;
    // The frame count.
    short Picture() const { return short(m_frames.size()); }
    // Composites the current frame onto the display.
    void CopyTransImage();

    // State, for tests.
    int CurrentFrame() const { return m_currentFrame; }
    int timerInterval() const;
    bool stopPending() const { return m_stopPending; }
    int ScreenWidth() const { return m_screenWidth; }
    int ScreenHeight() const { return m_screenHeight; }
    const std::vector<GifFrame>& frames() const { return m_frames; }
    // The display surface.
    const QImage& display() const { return m_display; }
    // One animation step, as a timer tick runs it.
    void tick();

signals:
    void DisplayMouseUp(short Button, short Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void clearDisplay();

    QTimer* m_timer = nullptr;
    std::vector<GifFrame> m_frames;
    int m_currentFrame = 0;
    bool m_stopPending = false;
    bool m_fastFinish = false;
    QString m_fileName;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    quint32 m_backColor = 0xFFFFFF;
    QImage m_display;
};
