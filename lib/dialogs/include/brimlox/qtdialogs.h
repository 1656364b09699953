#pragma once
#include "brimlox/dialogs.h"

namespace brimlox {

// The real dialogs of Qt, used by the program.
class QtDialogs : public Dialogs {
public:
    Button message(QWidget* parent, const QString& text, const QString& caption, Icon icon,
                   const QList<Button>& buttons, Button defaultButton) override;
    FileAnswer openFile(QWidget* parent, const FileRequest& request) override;
    FileAnswer saveFile(QWidget* parent, const FileRequest& request) override;
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial, bool effects,
                                    QColor* color = nullptr) override;
    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) override;
    bool print(QWidget* parent, QPrinter* printer, PrintRequest& request) override;
    void openUrl(const QUrl& url) override;

    // "Label|*.a|Label2|*.b" -> Qt name filters "Label (*.a)"; "*.*" lists every file ("*").
    static QStringList nameFilters(const QString& classicFilter);
};

} // namespace brimlox
