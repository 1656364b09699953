#pragma once
// The one seam for every modal interaction of the program: message boxes, file, font,
// colour and print dialogs, and handing a URL to the desktop. The program installs
// QtDialogs; tests install a scripted implementation so nothing blocks.

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

class QWidget;
class QPrinter;

namespace brimlox {

class Dialogs {
public:
    enum class Button { None, Ok, Cancel, Yes, No };
    enum class Icon { Information, Question, Warning, Error };

    // A filter in the classic "Label|*.ext|Label|*.ext" form; filterIndex counts from 1.
    struct FileRequest {
        QString title;
        QString filter;
        int filterIndex = 1;
        QString initialDir;
        QString fileName;   // proposed name (may be a bare name or a path)
        QString defaultExt; // without the dot; appended to a typed name without extension
        bool overwritePrompt = false;
    };
    struct FileAnswer {
        bool accepted = false;
        QString fileName; // full path chosen
        int filterIndex = 1;
    };

    // What the print dialog offers and returns; kept by the caller between uses.
    struct PrintRequest {
        int minPage = 0;
        int maxPage = 0;
        int fromPage = 0;
        int toPage = 0;
        bool pageRangeChosen = false; // false: all pages
        int copies = 1;
        bool reverse = false; // last page first
        bool collate = true;  // copies as complete sets
    };

    virtual ~Dialogs();

    // "\n\r" in text is shown as a line break. Returns the button pressed; closing the box
    // gives Cancel when Cancel is offered, otherwise the default button.
    virtual Button message(QWidget* parent, const QString& text, const QString& caption, Icon icon,
                           const QList<Button>& buttons, Button defaultButton) = 0;
    virtual FileAnswer openFile(QWidget* parent, const FileRequest& request) = 0;
    virtual FileAnswer saveFile(QWidget* parent, const FileRequest& request) = 0;
    // effects: offer strike-out and underline as well, and the colour when color is given
    // (the dialog opens on *color, an invalid colour standing for the automatic one; on OK
    // *color is the colour chosen). The answer is initial with only the attributes the user
    // changed in the dialog changed (the face keeps its name otherwise).
    virtual std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial, bool effects,
                                            QColor* color = nullptr) = 0;
    virtual std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) = 0;
    // Shows the print dialog for printer; on acceptance fills request from the user's choices.
    virtual bool print(QWidget* parent, QPrinter* printer, PrintRequest& request) = 0;
    virtual void openUrl(const QUrl& url) = 0;

    // Convenience: the application's standard error box (title, error icon, OK).
    void errorBox(QWidget* parent, const QString& text, const QString& caption);
    // The platform's message text turns "\n\r" (and "\r\n") into one line break.
    static QString displayText(const QString& text);
};

} // namespace brimlox
