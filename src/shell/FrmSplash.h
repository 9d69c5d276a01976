#pragma once
// splicer's splash window: borderless, shaped by its picture's key colour,
// with two labels over the picture. Its timer's first tick hands over to
// the program's start-up, which unloads the splash.

#include <QImage>
#include <QWidget>

class QLabel;
class QTimer;

class FrmSplash : public QWidget
{
    Q_OBJECT
public:
    // picture: the background file; empty = "splash.png" in the program folder.
    explicit FrmSplash(const QString& picture = QString(), QWidget* parent = nullptr);

    // Shapes the window by its picture (magenta is see-through).
    void Form_Load();

    QTimer* Timer1 = nullptr;           // 5000 ms, enabled from the start
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    const QImage& picture() const { return m_picture; }

signals:
    void Timer1Tick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};
