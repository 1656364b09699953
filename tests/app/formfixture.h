#pragma once
// Shared helpers of the main-window tests: a TForm1 driven through scripted dialogs, and
// lookups of its controls by objectName, the way a user-facing test sees them.

#include "notes.h"
#include "scripteddialogs.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <memory>

namespace fixture {

// A main window started with args (empty: untitled start), answering through dialogs.
inline std::unique_ptr<TForm1> makeForm(ScriptedDialogs& dialogs, const QStringList& args = {}) {
    return std::make_unique<TForm1>(&dialogs, args);
}

// Switches to TXT mode through its command, confirming the warning that formatting is lost.
inline void switchToTxt(TForm1* form, ScriptedDialogs& dialogs) {
    dialogs.messageAnswers.enqueue(brimlox::Dialogs::Button::Ok);
    form->mnuTXTClick();
}

inline QAction* action(TForm1* form, const char* name) {
    auto* a = form->findChild<QAction*>(QString::fromLatin1(name));
    if (!a)
        qWarning("no action named %s", name);
    return a;
}

inline QMenu* menu(TForm1* form, const char* name) {
    return form->findChild<QMenu*>(QString::fromLatin1(name));
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Types text into the editor as a person would (ASCII only: QTest asserts on other keys).
inline void type(TForm1* form, const QString& text) {
    QTest::keyClicks(form->RichEdit1, text);
}

inline const QString kSaveQuestionCaption = QStringLiteral(" Overenie");
inline const QString kWriteErrorText =
    QStringLiteral("Disk nie je pripravený na zápis, súbor nebol uložený!");

// The failed-save message is the fixed text and, on a second line, the system's reason:
// the reason, or "?" when the message is not of that form.
inline QString writeErrorReason(const QString& message) {
    const QString head = kWriteErrorText + QStringLiteral("\n\r");
    if (!message.startsWith(head) || message.mid(head.size()).trimmed().isEmpty() ||
        message.mid(head.size()).contains(QLatin1Char('\n')))
        return QStringLiteral("?");
    return message.mid(head.size());
}

inline QString saveQuestion(const QString& fileName) {
    return QStringLiteral("Aktuálny dokument »") + fileName + QStringLiteral("« bol zmenený. Uložiť zmeny?");
}

} // namespace fixture
