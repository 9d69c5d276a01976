#pragma once
// Test double of the message service: records every box and answers from a
// script (then the default answer). It installs itself while it lives.

#include "shell/MessageService.h"

#include <QList>
#include <QStringList>

class RecordingMessageService : public MessageService
{
public:
    struct Box {
        QString text;
        Buttons buttons;
        Icon icon;
        QString title;
    };

    RecordingMessageService() { MessageService::setCurrent(this); }
    ~RecordingMessageService() override { MessageService::setCurrent(nullptr); }
    RecordingMessageService(const RecordingMessageService&) = delete;
    RecordingMessageService& operator=(const RecordingMessageService&) = delete;

    QList<Box> boxes;
    QList<Answer> script;               // answers, first box first
    Answer defaultAnswer = AnswerOk;

    Answer show(QWidget*, const QString& text, Buttons buttons, Icon icon,
                const QString& title) override
    {
        boxes.append({text, buttons, icon, title});
        return script.isEmpty() ? defaultAnswer : script.takeFirst();
    }

    QStringList dismissed;              // texts of boxes closed by dismiss()
    void dismiss(const QString& text) override { dismissed << text; }

    QStringList texts() const
    {
        QStringList out;
        for (const Box& b : boxes)
            out << b.text;
        return out;
    }
    void clear() { boxes.clear(); }
};
