#pragma once
// The settings step of a conversion: for the current settings tab, which
// engine member gets which value from which control, in which order. Kept as
// a data table so the converter, frameshift and the merge window send
// exactly the same things.

#include "convert/SettingsCheck.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <vector>

class IVideoEdit;

// Read access to the settings panel by control name.
class SettingsSource
{
public:
    virtual ~SettingsSource() = default;
    virtual int currentTab() const = 0;
    // Selected index of a list; -1 when nothing is selected.
    virtual int index(const QString& control) const = 0;
    // Text of a box, or of a list's selected entry (an editable list's text).
    virtual QString text(const QString& control) const = 0;
    virtual bool checked(const QString& control) const = 0;
    // The caption of a control's box, as the user reads it.
    virtual QString caption(const QString& control) const { return control; }
};

namespace settings {

enum class Value {
    Constant,   // the step's constant
    Index,      // selected index of the control
    Number,     // selected entry read as a number ("." decimal point)
    Text,       // the control's text, unparsed
    Checked,    // 1 ticked, 0 not
    Lookup,     // selected entry's text looked up in an engine collection; -1 sends nothing
    Wmv9File,   // program folder, "Profiles" and the file of the WMV 9 entry
    Extension,  // not an engine member: the queue's output extension
};

enum class Type { Integer, Long, Double, String };

enum class Collection { None, VideoCompressors, AudioCompressors, SystemProfiles };

enum class When { Always, Mpeg1, Mpeg2, Wmv9Ticked, Wmv9NotTicked };

struct Step
{
    const char* member;   // engine member; for Extension the extension itself
    Value value;
    const char* control;  // control read, or nullptr
    Type type;
    When when = When::Always;
    Collection collection = Collection::None;
    int constant = 0;
};

// The steps of one settings tab (0..10), in the order they are sent; empty
// for any other tab.
const std::vector<Step>& stepsFor(int tab);

// Sends the current tab's settings to the engine. A setting that cannot be
// read or that the engine refuses is skipped and the next one still goes out.
// Answers the output extension, or a null string when no tab block ran.
QString applySettings(const SettingsSource& source, IVideoEdit& engine,
                      const QString& programFolder);

// Sends the current tab's settings, then asks the engine whether it can take
// every value typed on it: the refusal of the first it cannot take, or an
// empty text.
QString refusal(const SettingsSource& source, IVideoEdit& engine, const QString& programFolder);

// The values typed on the current tab (its boxes and editable lists that
// send a number or a text), with what each sends, for the engine to judge.
QList<TypedSetting> typedSettings(const SettingsSource& source);
// The current tab's format as its header names it.
QString formatName(const SettingsSource& source);

// The values the steps of a source's current tab read, taken at one moment:
// a job sends what its settings were when it started, whatever the panel
// shows later.
class SettingsSnapshot : public SettingsSource
{
public:
    explicit SettingsSnapshot(const SettingsSource& source);
    int currentTab() const override { return m_tab; }
    int index(const QString& control) const override { return m_indexes.value(control, -1); }
    QString text(const QString& control) const override { return m_texts.value(control); }
    bool checked(const QString& control) const override { return m_checked.contains(control); }
    QString caption(const QString& control) const override
    {
        return m_captions.value(control, control);
    }

private:
    int m_tab = -1;
    QHash<QString, int> m_indexes;
    QHash<QString, QString> m_texts;
    QHash<QString, QString> m_captions;
    QSet<QString> m_checked;
};

// The full path handed to ProfileFile for a WMV 9 list index; empty when out of range.
QString wmv9ProfilePath(const QString& programFolder, int index);

} // namespace settings
