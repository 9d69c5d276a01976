#pragma once
// The splash windows: borderless, kept out of the taskbar, shaped by their
// picture's key colour, with one or two labels over the picture and one
// timer. Each program gives its own interval, labels and picture.

#include "WindowDesigns.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QTimer;

// What differs between the programs' splashes.
struct SplashDesign {
    QString objectName;              // "frmSplash" or "frmin"
    int interval = 5000;             // Timer1, ms
    QString label1Text;              // empty: no Label1
    Design::TwipsBox label1{};
    Design::TwipsBox label2{};       // Label2 is "Tarn " in every program
    QString picture;                 // file name in the program folder
};

SplashDesign splicerSplash();
SplashDesign frameshiftSplash();
SplashDesign soundshiftSplash();
SplashDesign launchpadSplash();

class FrmSplash : public QWidget
{
    Q_OBJECT
public:
    // picture: the background file; empty = the design's file in the program folder.
    explicit FrmSplash(const QString& picture = QString(), QWidget* parent = nullptr);
    explicit FrmSplash(const SplashDesign& design, const QString& picture = QString(),
                       QWidget* parent = nullptr);

    // Shapes the window by its picture (magenta is see-through).
    void Form_Load();

    QTimer* Timer1 = nullptr;           // the design's interval, enabled from the start
    QLabel* Label1 = nullptr;           // null where the design has none
    QLabel* Label2 = nullptr;
    const QImage& picture() const { return m_picture; }

signals:
    void Timer1Tick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};
