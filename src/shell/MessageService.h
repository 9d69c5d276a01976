#pragma once
// Message boxes of the windows behind one door, so tests can answer and
// record them. Texts, buttons and icons are passed exactly as the windows
// give them; an empty title means the program's name.

#include <QString>
#include <QtGlobal>

class QWidget;

class MessageService
{
public:
    enum Icon { NoIcon, Critical, Warning, Information, Question };
    enum Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
    enum Answer { AnswerOk = 1, AnswerCancel = 2, AnswerAbort = 3, AnswerRetry = 4,
                  AnswerIgnore = 5, AnswerYes = 6, AnswerNo = 7 };

    virtual ~MessageService() = default;
    virtual Answer show(QWidget* parent, const QString& text, Buttons buttons, Icon icon,
                        const QString& title) = 0;
    // Closes an open box with this text as if it was declined (Cancel, No,
    // or OK when it has nothing else); nothing when none is open.
    virtual void dismiss(const QString& text) { Q_UNUSED(text); }

    // The service every window uses. setCurrent(nullptr) restores the
    // program's own box, QtMessageService.
    static MessageService& current();
    static void setCurrent(MessageService* service);
};

// The box the programs show: the text whole and selectable, on one line
// where it fits the screen, broken between words (inside a long name only
// where it must) where not, scrolling when taller than the screen.
class QtMessageService : public MessageService
{
public:
    Answer show(QWidget* parent, const QString& text, Buttons buttons, Icon icon,
                const QString& title) override;
    void dismiss(const QString& text) override;
};

// Shorthand for MessageService::current().show(...).
MessageService::Answer MsgBox(const QString& text,
                              MessageService::Buttons buttons = MessageService::Ok,
                              MessageService::Icon icon = MessageService::NoIcon,
                              const QString& title = QString(), QWidget* parent = nullptr);
