#pragma once
// Captions drawn into the artwork at build time take the build machine's
// fonts, whose widths differ from machine to machine: each caption is
// measured and made to fit its box, never cut.

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <QString>

// Draws text inside box with the painter's font or, where that is too wide,
// the largest smaller size that fits on one line (down to shrinkLimit
// pixels), else the largest that fits wrapped on word breaks, else elided.
inline void drawFittedText(QPainter& p, const QRectF& box, int align, const QString& text,
                           int shrinkLimit = 9)
{
    const QFont base = p.font();
    const int start = base.pixelSize() > 0 ? base.pixelSize() : 12;
    QFont f = base;
    auto fitsOneLine = [&](int size) {
        f.setPixelSize(size);
        const QFontMetricsF m(f);
        return m.horizontalAdvance(text) <= box.width() && m.height() <= box.height();
    };
    auto fitsWrapped = [&](int size) {
        f.setPixelSize(size);
        const QRectF need = QFontMetricsF(f).boundingRect(box, align | Qt::TextWordWrap, text);
        return need.width() <= box.width() && need.height() <= box.height();
    };
    for (int size = start; size >= shrinkLimit; --size) {
        if (fitsOneLine(size)) {
            p.setFont(f);
            p.drawText(box, align, text);
            p.setFont(base);
            return;
        }
    }
    for (int size = start; size >= 6; --size) {
        if (fitsWrapped(size)) {
            p.setFont(f);
            p.drawText(box, align | Qt::TextWordWrap, text);
            p.setFont(base);
            return;
        }
    }
    f.setPixelSize(6);
    p.setFont(f);
    p.drawText(box, align, QFontMetricsF(f).elidedText(text, Qt::ElideRight, box.width()));
    p.setFont(base);
}
