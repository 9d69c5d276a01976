#include "SoundshiftStart.h"

#include "audioapp/InputMode.h"
#include "shell/AppState.h"
#include "shell/Frmin.h"

SoundshiftStart::SoundshiftStart(WindowFactory form1, QObject* parent)
    : QObject(parent), m_form1(std::move(form1))
{
}

SoundshiftStart::~SoundshiftStart()
{
    delete m_splash.data();
}

bool SoundshiftStart::Main(const QString& commandLine)
{
    if (commandLine.isEmpty())
        return false;
    StartWord = commandLine;
    // The mode is fixed before any window exists; the window's load reads it.
    InputMode = InputModeFor(StartWord);
    m_splash = new Frmin(soundshiftSplash(), m_form1, m_interval);
    m_splash->Form_Load();
    return true;
}
