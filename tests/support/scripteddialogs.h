#pragma once
// A Dialogs implementation for tests: answers come from queues the test fills, and every
// call is recorded. An unexpected call (empty queue) is recorded and answered with Cancel.

#include "brimlox/dialogs.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <functional>

class ScriptedDialogs : public brimlox::Dialogs {
public:
    struct Message {
        QString text, caption;
        Icon icon;
        QList<Button> buttons;
        Button defaultButton;
    };
    QList<Message> messages;
    QQueue<Button> messageAnswers;

    QList<FileRequest> openRequests, saveRequests;
    QQueue<FileAnswer> openAnswers, saveAnswers;

    QList<QFont> fontRequests;
    QList<bool> fontEffects;
    QQueue<std::optional<QFont>> fontAnswers;
    // The colour the font dialog opened on (when it offered one), and the colours to answer
    // with on OK; without a colour answer the colour stays as it opened.
    QList<QColor> fontColorRequests;
    QQueue<QColor> fontColorAnswers;

    QList<QColor> colorRequests;
    QQueue<std::optional<QColor>> colorAnswers;

    QList<PrintRequest> printRequests;
    // Called with the request to fill in; returns whether the dialog was accepted.
    QQueue<std::function<bool(PrintRequest&)>> printAnswers;

    QList<QUrl> openedUrls;
    int unexpected = 0;

    Button message(QWidget*, const QString& text, const QString& caption, Icon icon,
                   const QList<Button>& buttons, Button defaultButton) override;
    FileAnswer openFile(QWidget*, const FileRequest& request) override;
    FileAnswer saveFile(QWidget*, const FileRequest& request) override;
    std::optional<QFont> chooseFont(QWidget*, const QFont& initial, bool effects, QColor* color = nullptr) override;
    std::optional<QColor> chooseColor(QWidget*, const QColor& initial) override;
    bool print(QWidget*, QPrinter* printer, PrintRequest& request) override;
    void openUrl(const QUrl& url) override;

    static FileAnswer accept(const QString& path, int filterIndex = 1) { return {true, path, filterIndex}; }
    static FileAnswer cancel() { return {}; }
};
