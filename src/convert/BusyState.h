#pragma once
// The busy look of a window while its list converts: the blinking cancel
// button "Busy" over Start, the busy animation, "Working........", the
// progress bar, and the settings and list controls locked.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class AniGif;
class GlossButton;
class QAction;
class QLabel;
class QTimer;
class QWidget;
class VkBar;

class BusyState : public QObject
{
    Q_OBJECT
public:
    // Makes the busy controls on `window` at their design places; uses the
    // window's own cmdStart when it has one. The animation is read from
    // programFolder's "l.gif".
    BusyState(QWidget* window, const QString& programFolder, QObject* parent = nullptr);

    // What basy locks and unbasy unlocks, in this order.
    void setLockables(const QList<QWidget*>& widgets, const QList<QAction*>& actions);

    void busyOnFirst();
    void busyOnSecond();
    void busyOffFirst();
    void busyOffSecond();
    void basy();
    void unbasy();
    // Cancel: the cancel button, the animation and the working text go away.
    void hideBusyIndicators();
    void hideProgress();
    void Timer1_Timer();

    // The bar mirrors the run's numbers.
    void showProgress(double minimum, double maximum, double value);

    bool locked() const { return m_locked; }

    GlossButton* cmdStart = nullptr;
    GlossButton* GlossButton3 = nullptr;
    QTimer* Timer1 = nullptr;
    AniGif* g = nullptr;
    QRect Image1;
    QLabel* Label72 = nullptr;
    VkBar* ProgressBar1 = nullptr;

private:
    void setLocked(bool locked);

    QPointer<QWidget> m_window;
    QString m_programFolder;
    QList<QPointer<QWidget>> m_widgets;
    QList<QPointer<QAction>> m_actions;
    bool m_locked = false;
};
