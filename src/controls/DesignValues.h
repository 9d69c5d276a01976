#pragma once
// Shared by the skinned controls: reading a design property set (keys match
// without regard to case) and the toolkit's mouse button and shift codes.

#include "controls/OleColor.h"

#include <QColor>
#include <QMap>
#include <QVariant>
#include <QVariantMap>

class DesignValues
{
public:
    explicit DesignValues(const QVariantMap& map)
    {
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            m_values.insert(it.key().toLower(), it.value());
    }
    bool has(const char* key) const { return m_values.contains(QString::fromLatin1(key).toLower()); }
    QVariant get(const char* key) const { return m_values.value(QString::fromLatin1(key).toLower()); }
    bool boolean(const char* key, bool def) const { return has(key) ? get(key).toBool() : def; }
    float single(const char* key, float def) const { return has(key) ? get(key).toFloat() : def; }
    qint64 integer(const char* key, qint64 def) const
    {
        return has(key) ? get(key).toLongLong() : def;
    }
    quint32 color(const char* key, quint32 def) const
    {
        if (!has(key))
            return def;
        const QVariant v = get(key);
        if (v.metaType().id() == QMetaType::QColor)
            return toOleColor(v.value<QColor>());
        return quint32(v.toLongLong());
    }

private:
    QMap<QString, QVariant> m_values;
};

// Button of one mouse event: 1 left, 2 right, 4 middle.
inline short buttonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// Buttons held: the sum of the codes above.
inline short buttonsCode(Qt::MouseButtons bs)
{
    return short(((bs & Qt::LeftButton) ? 1 : 0) | ((bs & Qt::RightButton) ? 2 : 0)
                 | ((bs & Qt::MiddleButton) ? 4 : 0));
}

// Shift state: 1 Shift, 2 Ctrl, 4 Alt.
inline short shiftCode(Qt::KeyboardModifiers m)
{
    return short(((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0)
                 | ((m & Qt::AltModifier) ? 4 : 0));
}
