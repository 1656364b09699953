/*
 * Each dialog call first logs what it was asked, then takes the oldest answer from the queue for
 * its kind, so answers must be queued in the order the calls will come. With no answer left it
 * counts the call in unexpected and refuses at once, so a test never waits on a window. openUrl()
 * only records.
 */
#include "scripteddialogs.h"

using Button = brimlox::Dialogs::Button;

Button ScriptedDialogs::message(QWidget*, const QString& text, const QString& caption, Icon icon,
                                const QList<Button>& buttons, Button defaultButton)
{
    messages.append({text, caption, icon, buttons, defaultButton});
    if (messageAnswers.isEmpty()) {
        // Nothing scripted: a box with a single button is simply acknowledged.
        if (buttons.size() == 1)
            return buttons.first();
        ++unexpected;
        return Button::Cancel;
    }
    return messageAnswers.dequeue();
}

brimlox::Dialogs::FileAnswer ScriptedDialogs::openFile(QWidget*, const FileRequest& request)
{
    openRequests.append(request);
    if (openAnswers.isEmpty()) {
        ++unexpected;
        return {};
    }
    return openAnswers.dequeue();
}

brimlox::Dialogs::FileAnswer ScriptedDialogs::saveFile(QWidget*, const FileRequest& request)
{
    saveRequests.append(request);
    if (saveAnswers.isEmpty()) {
        ++unexpected;
        return {};
    }
    return saveAnswers.dequeue();
}

std::optional<QFont> ScriptedDialogs::chooseFont(QWidget*, const QFont& initial, bool effects, QColor* color)
{
    fontRequests.append(initial);
    fontEffects.append(effects);
    // Logged before the answer below can overwrite it.
    if (effects && color)
        fontColorRequests.append(*color);
    if (fontAnswers.isEmpty()) {
        ++unexpected;
        return std::nullopt;
    }
    const std::optional<QFont> answer = fontAnswers.dequeue();
    // A colour answer is used up only by an accepted font whose caller offered a colour; after a
    // cancel it stays queued for a later call.
    if (answer && effects && color && !fontColorAnswers.isEmpty())
        *color = fontColorAnswers.dequeue();
    return answer;
}

std::optional<QColor> ScriptedDialogs::chooseColor(QWidget*, const QColor& initial)
{
    colorRequests.append(initial);
    if (colorAnswers.isEmpty()) {
        ++unexpected;
        return std::nullopt;
    }
    return colorAnswers.dequeue();
}

bool ScriptedDialogs::print(QWidget*, QPrinter*, PrintRequest& request)
{
    printRequests.append(request);
    if (printAnswers.isEmpty()) {
        ++unexpected;
        return false;
    }
    // The queued function runs now and edits the caller's request, while printRequests keeps the
    // copy made before the edit.
    return printAnswers.dequeue()(request);
}

void ScriptedDialogs::openUrl(const QUrl& url)
{
    openedUrls.append(url);
}
