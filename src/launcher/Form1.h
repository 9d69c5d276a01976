#pragma once
// launchpad's window: four launch buttons with icons, a description and a
// preview picture that follow the pointer, About, "Home Page", "-" and "X".

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>

class GlossButton;
class QLabel;
class ThemeButton;
class VkCommand;

namespace launchpad {

class Form1 : public QWidget
{
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);

    // Runs once, when the splash loads the window (hidden): the icons.
    void Form_Load();
    // Hides the five preview pictures.
    void unv();

    // Handlers.
    void ThemeButton_Click(int button);
    void ThemeButton_MouseMove(int button);
    void Form_MouseMove();
    void vkCommand1_Click();
    void vkCommand2_Click();
    void GlossButton1_Click();
    void GlossButton2_Click();

    // Controls; index 1..5 as in their names (0 unused).
    std::array<ThemeButton*, 6> ThemeButtons {};
    std::array<QLabel*, 6> Images {};
    QLabel* Label1 = nullptr;
    VkCommand* vkCommand1 = nullptr;
    VkCommand* vkCommand2 = nullptr;
    GlossButton* GlossButton1 = nullptr;
    GlossButton* GlossButton2 = nullptr;

    // The About box is shown by this; tests replace it.
    std::function<void()> showAbout;

signals:
    // "X": the program ends at once.
    void ended();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
};

} // namespace launchpad
