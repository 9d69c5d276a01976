#pragma once
// The About box every program shows modally from its About button:
// borderless, picture-backed, the program's label, version and build, and
// two links (web page, mail) opened by the desktop.

#include <QDialog>
#include <QImage>

class QLabel;
class VkCommand;

class Form2 : public QDialog
{
    Q_OBJECT
public:
    enum Program { Splicer, Frameshift, Soundshift, Launchpad };

    explicit Form2(Program program = Splicer, QWidget* parent = nullptr);

    static QString siteUrl();
    static QString siteEmail();

    // Handlers.
    void vkCommand1_Click();
    void SiteURLL_Click();
    void SiteEmailL_Click();

    VkCommand* vkCommand1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* VersionL = nullptr;
    QLabel* BuildL = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* SiteURLL = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* SiteEmailL = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QImage m_picture;
};
