#pragma once
// The document the editor, the reader and the converter build into: a QTextDocument whose
// lists keep their paragraphs at a cost that does not grow with the list's length.
//
// Qt's own list (QTextBlockGroup) marks every one of its paragraphs as changed each time a
// paragraph joins or leaves it, so building, taking apart or undoing a list of n paragraphs
// costs n * n steps: 15 seconds for a numbered list of 19 000 paragraphs. The lists made here
// find the place of a paragraph by binary search and mark as changed only the part of the
// text whose numbers move (from that paragraph to the list's last one).

#include <QTextDocument>

namespace brimlox {

class TextDocument : public QTextDocument {
    Q_OBJECT
public:
    explicit TextDocument(QObject* parent = nullptr);

    // A copy of doc as QTextDocument::clone makes it, as a TextDocument, made in one pass: each
    // list, table and frame of doc is one object in the copy, and the pictures and kept items
    // its text names go along. Unlike clone, an empty first paragraph keeps its formats.
    static TextDocument* copyOf(const QTextDocument* doc, QObject* parent = nullptr);

protected:
    QTextObject* createObject(const QTextFormat& format) override;
};

} // namespace brimlox
