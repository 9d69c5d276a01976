/*
 * Builds the output-format strip and carries out its clicks. The constructor places the label and
 * one button per fmt::buttons() entry, routing each button's Click to click with its index. click
 * writes the entry's tab and MPEG type into the SettingsPanel, clears the marks, marks the clicked
 * button, may set Label43's text, then emits clicked. markedIndex finds a marked button again by
 * its ColorBright colour.
 */
#include "convert/FormatButtons.h"

#include "controls/GlossButton.h"
#include "controls/Twips.h"
#include "convert/FormatTable.h"
#include "convert/SettingsPanel.h"

#include <QFont>
#include <QLabel>

GlossButton* makeFormatButton(QWidget* strip, const char* name, const char* caption,
                              const QRect& geometry)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    auto* b = GlossButton::fromDesign(strip, QString::fromLatin1(name),
                                      {{"Caption", QString::fromLatin1(caption)},
                                       {"Style", 7},
                                       {"Font", font},
                                       {"ForeColor", 0xFFFFFF},
                                       {"ColorButtonUp", 0x000000},
                                       {"ColorButtonHover", 0x404040},
                                       {"ColorButtonDown", 0x404040},
                                       {"ColorBright", fmt::PlainColor},
                                       {"DisplayHand", true}});
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    // A run locks the strip; the marked button still shows what is written.
    b->setDisabledKeepsBright(true);
    return b;
}

FormatButtons::FormatButtons(QWidget* frame, SettingsPanel* panel, QObject* parent)
    : QObject(parent), m_panel(panel)
{
    Label67 = new QLabel(QStringLiteral("Output file Type:"), frame);
    Label67->setObjectName(QStringLiteral("Label67"));
    Label67->setGeometry(twipsRect(60, 105, 1480, 285));
    QFont small = Label67->font();
    small.setPointSizeF(8);
    Label67->setFont(small);

    for (int i = 0; i < fmt::ButtonCount; ++i) {
        const fmt::ButtonInfo& info = fmt::buttons()[size_t(i)];
        auto* b = makeFormatButton(frame, info.name, info.caption,
                                   twipsRect(info.leftTwips, fmt::ButtonTopTwips, fmt::ButtonWidthTwips,
                                             fmt::ButtonHeightTwips));
        // Capturing i by value gives each button its own index.
        connect(b, &GlossButton::Click, this, [this, i] { click(i); });
        m_buttons[size_t(i)] = b;
    }
}

GlossButton* FormatButtons::button(const QString& name) const
{
    const int i = fmt::buttonIndexByName(name);
    // An unknown name gives null, which frms skips.
    return i >= 0 ? m_buttons[size_t(i)] : nullptr;
}

void FormatButtons::click(int index)
{
    // An index outside the table, or a panel already destroyed (the QPointer reads null), makes
    // the click do nothing and emit no signal.
    if (index < 0 || index >= fmt::ButtonCount || !m_panel)
        return;
    const fmt::ButtonInfo& info = fmt::buttons()[size_t(index)];
    m_panel->setFormatTab(qint16(info.tab));
    // A negative mpegTypeIndex leaves the panel's MPEG type as it was.
    if (info.mpegTypeIndex >= 0)
        m_panel->setMpegTypeIndex(info.mpegTypeIndex);
    // The marks are cleared before the new one is set, so the previously marked button goes back
    // to the plain colour.
    frms();
    m_buttons[size_t(index)]->setColorBright(quint32(qint16(fmt::MarkColor)));
    if (info.profileLabel)
        m_panel->Label43->setText(QString::fromLatin1(info.profileLabel));
    emit clicked(index);
}

void FormatButtons::frms()
{
    for (const char* name : fmt::unmarkOrder())
        if (GlossButton* b = button(QString::fromLatin1(name)))
            b->setColorBright(fmt::PlainColor);
}

int FormatButtons::markedIndex() const
{
    for (int i = 0; i < fmt::ButtonCount; ++i)
        if (m_buttons[size_t(i)]->ColorBright() == fmt::MarkColor)
            return i;
    return -1;
}
