#include "MessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>

namespace {
MessageService* g_current = nullptr;
// Boxes of the Qt service that are open now, innermost last.
QList<QPointer<QMessageBox>> g_open;

QMessageBox::StandardButtons standardButtons(MessageService::Buttons buttons)
{
    switch (buttons) {
    case MessageService::Ok: return QMessageBox::Ok;
    case MessageService::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageService::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageService::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageService::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case MessageService::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(MessageService::Icon icon)
{
    switch (icon) {
    case MessageService::NoIcon: return QMessageBox::NoIcon;
    case MessageService::Critical: return QMessageBox::Critical;
    case MessageService::Warning: return QMessageBox::Warning;
    case MessageService::Information: return QMessageBox::Information;
    case MessageService::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

MessageService::Answer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Ok: return MessageService::AnswerOk;
    case QMessageBox::Yes: return MessageService::AnswerYes;
    case QMessageBox::No: return MessageService::AnswerNo;
    case QMessageBox::Abort: return MessageService::AnswerAbort;
    case QMessageBox::Retry: return MessageService::AnswerRetry;
    case QMessageBox::Ignore: return MessageService::AnswerIgnore;
    default: return MessageService::AnswerCancel;
    }
}
} // namespace

MessageService& MessageService::current()
{
    static QtMessageService fallback;
    return g_current ? *g_current : fallback;
}

void MessageService::setCurrent(MessageService* service)
{
    g_current = service;
}

MessageService::Answer QtMessageService::show(QWidget* parent, const QString& text,
                                              Buttons buttons, Icon icon, const QString& title)
{
    const QString caption = title.isEmpty() ? QApplication::applicationName() : title;
    QMessageBox box(boxIcon(icon), caption, text, standardButtons(buttons), parent);
    g_open.append(&box);
    const int answer = box.exec();
    g_open.removeAll(&box);
    return answerOf(answer);
}

void QtMessageService::dismiss(const QString& text)
{
    const QList<QPointer<QMessageBox>> open = g_open;
    for (const QPointer<QMessageBox>& box : open) {
        if (!box || box->text() != text)
            continue;
        QAbstractButton* decline = nullptr;
        for (auto b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Abort, QMessageBox::Ok})
            if (!decline)
                decline = box->button(b);
        if (decline)
            decline->click();
        else
            box->reject();
    }
}

MessageService::Answer MsgBox(const QString& text, MessageService::Buttons buttons,
                              MessageService::Icon icon, const QString& title, QWidget* parent)
{
    return MessageService::current().show(parent, text, buttons, icon, title);
}
