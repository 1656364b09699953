#pragma once
// The editor control: a QTextEdit that offers what the window expects of a rich edit
// control: loading and saving whole files as RTF or plain text (chosen by the plain-text
// flag), the selection's character and paragraph attributes in the units the window
// works with, display-line positions, search, and one change notification per edit.

#include "brimlox/filewriter.h"

#include <QColor>
#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QTextEdit>
#include <QUrl>

#include <vector>

class QAbstractTextDocumentLayout;
class QMimeData;
class QTextCharFormat;
class QTextBlockFormat;
class QTextCursor;

namespace brimlox {

class DisplayLines;
class ViewZoom;

// Character style flags; the values match the classic bit order bold, italic, underline, strike-out.
enum class TextStyle : unsigned { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
Q_DECLARE_FLAGS(TextStyles, TextStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TextStyles)

enum class ParaAlignment { Left = 0, Right = 1, Center = 2 };

class RichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit RichEdit(QWidget* parent = nullptr);
    ~RichEdit() override;

    // --- Files ("Lines") -------------------------------------------------------------
    // Chooses the format of loadFromFile/saveToFile: false = RTF, true = plain text. Plain
    // text is shown by a lazy layout of its own (formatting beyond characters' fonts is not
    // shown there) and takes only the text of what is pasted or dropped.
    bool plainTextMode() const { return m_plainText; }
    void setPlainTextMode(bool on);

    // Replaces the whole content with the file. RTF mode falls back to plain text when the
    // file is not RTF. Returns an empty string on success, otherwise the error message
    // ("Cannot open file <path>", "Failed to Load Stream"). The content is left empty on failure.
    QString loadFromFile(const QString& path);
    // Writes the whole content loss-free (see FileWriter: the file keeps its owner, mode,
    // attributes and links). Returns an empty string on success, otherwise the error message
    // naming the system's reason; the target is untouched then.
    QString saveToFile(const QString& path);
    // True when path is the file last loaded or saved and another program has changed it
    // since (a file deleted meanwhile is not changed: writing it again loses nothing).
    bool changedOnDisk(const QString& path) const;
    // How many invalid bytes the last plain-text file loaded had; they are kept and written
    // back as they were.
    qsizetype invalidBytesKept() const;
    // Removes the whole content (one change notification).
    void clearContent();

    // --- Selection ---------------------------------------------------------------------
    int selStart() const;                    // lower end of the selection
    int selLength() const;                   // 0 when nothing is selected
    void setCaret(int pos);                  // empty selection at pos
    void selectRange(int start, int length); // selects and scrolls into view
    // The selection with paragraph ends as '\n'; a soft line break stays U+2028, so that
    // writing the text back keeps it a line break inside its paragraph.
    QString selectedPlainText() const;
    // Replaces the selection with text in the format of the insertion point; caret after it.
    // With canUndo false the replacement cannot be taken back: the undo history ends there
    // (earlier steps are dropped too, since they refer to text that no longer exists).
    void replaceSelection(const QString& text, bool canUndo = true);
    // Replaces each selected character by what map makes of its text, keeping the length
    // (case change). A selection inside one paragraph chain goes back as plain text: all of
    // it takes the format of the insertion point, as with replaceSelection, while paragraphs
    // keep their own formats, lists and objects (pictures, fields) in it stay; one that crosses
    // table cells is rewritten piece by piece in place, so that no cell loses its text or its place.
    void mapSelectedText(QString (*map)(const QString&), bool canUndo = true);
    int textLength() const; // length of the whole text as the window counts it (paragraph ends as one char)

    // --- Display lines (wrapped lines count one each) ---------------------------------
    // Whether paragraphs not yet shown still wait to be laid out in idle time.
    bool isLayoutPending() const;
    int lineFromChar(int pos) const; // zero-based display line holding pos
    int lineIndex(int line) const;   // position of the first character of a display line

    // --- Character attributes of the selection ----------------------------------------
    // For a selection the attributes reported are those of its first character (as a rich
    // edit control reports them); with nothing selected, those text typed at the caret gets.
    TextStyles selStyle() const;
    void setSelStyle(TextStyles styles); // replaces all four flags on the selection (or the insertion point)
    // Colour of the selection; an invalid QColor stands for the automatic (window-text) colour.
    QColor selColor() const;
    void setSelColor(const QColor& color);
    // Face, size (whole points), style of the selection as a font.
    QFont selFont() const;
    // Applies to the selection only what differs between from and to (face, size, weight,
    // slant, underline, strike-out), and colour when valid; nothing at all when nothing
    // differs and no colour is given. Returns whether anything was applied.
    bool applyFontChanges(const QFont& from, const QFont& to, const QColor& color);
    // Applies face, size and style (and colour, when valid) of font to the selection.
    void applyFont(const QFont& font, const QColor& color);
    // The style of text typed into an empty editor.
    void setDefaultStyle(TextStyles styles);

    // --- Paragraph attributes of the selection (points, whole; twips kept inside) -----
    // Reads report the paragraph holding the selection's start; writes change every
    // paragraph the selection touches, each as one edit.
    ParaAlignment paraAlignment() const;
    void setParaAlignment(ParaAlignment a);
    bool paraBullet() const;
    // Turning bullets on raises a hanging offset below 10 pt to 10 pt; turning them off sets it to 0.
    void setParaBullet(bool on);
    int paraFirstIndent() const; // first-line indent in points (twips / 20, truncated)
    void setParaFirstIndent(int points);
    int paraOffset() const; // hanging offset of the following lines, points
    void setParaOffset(int points);

    // --- Whole-text operations --------------------------------------------------------
    // Resets the whole text to left-aligned, unbulleted, unindented, black Arial 12 pt,
    // no style; the characters stay (a table becomes one paragraph per row, its cells
    // separated by tabs); caret to 0. One edit, one change notification; it cannot be
    // undone: the undo history ends there.
    void resetToPlainFormatting();
    // Replaces every character that differs, in one pass and one edit block; returns how
    // many characters changed. map returns the replacement for a char (or the char itself).
    // Like replacing the whole text, it cannot be undone: the undo history ends there.
    int mapCharacters(QChar (*map)(QChar));

    // --- Search -----------------------------------------------------------------------
    // First occurrence starting at or after start and ending within start + length; -1 if none.
    int findText(const QString& text, int start, int length, bool wholeWord, bool matchCase) const;
    // Replaces the selection (when there is one) and then every occurrence found from the end
    // of the text just inserted, as one edit: one undo step, one change notification. A
    // replacement that contains the text is never searched again. Returns the position after
    // the last replacement (the caret position when nothing was replaced).
    int replaceAllFromSelection(const QString& text, const QString& replacement, bool wholeWord,
                                bool matchCase);

    // --- Undo -------------------------------------------------------------------------
    // Takes back the last edit (QTextEdit's undo); an edit that changed a large part of the
    // text is taken back with the hourglass shown and the layout redone lazily, as it was made.
    void undo();

    // --- Keys -------------------------------------------------------------------------
    // Key combinations that belong to menu commands: the editor never handles them itself,
    // so a disabled command's shortcut does nothing instead of reaching the editor.
    void setReservedShortcuts(const QList<QKeySequence>& keys) { m_reserved = keys; }

    // --- Look -------------------------------------------------------------------------
    // Keeps the text px pixels away from every edge of the control.
    void setTextInset(int px);
    // The hourglass over the text while a long operation runs; the text pointer afterwards.
    void setBusy(bool busy);
    // The view's zoom (Ctrl+wheel, Ctrl+plus/minus/0): changes how big the text shows,
    // never the document.
    ViewZoom* viewZoom() const { return m_zoom; }

    // --- Drag and drop ----------------------------------------------------------------
    // The local file a drag carries (its first URL), or an empty string when it carries
    // none: such a drop means "open this document", not "insert this text".
    static QString droppedFile(const QMimeData* data);

signals:
    // Every change of content or formatting (once per edit block).
    void changed();
    // Every change of caret position or selection.
    void selectionChange();
    // A link was Ctrl+clicked: its target, for the window to open.
    void linkActivated(const QUrl& target);
    // A file was dropped onto the text (see droppedFile); the editor inserted nothing.
    void fileDropped(const QString& path);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // Copies within the document carry kept items (pictures, footnotes, fields) whole.
    QMimeData* createMimeDataFromSelection() const override;
    void wheelEvent(QWheelEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    // Dropped or pasted text: in plain-text mode only its characters, never its formatting.
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool isReserved(QKeyEvent* e) const;
    QTextCharFormat selectionCharFormat() const;
    QFont resolvedFont(const QTextCharFormat& f) const;
    QTextBlockFormat selectionBlockFormat() const;
    // Applies fn to the block format of every paragraph the selection touches, in one edit.
    template <typename Fn> void forEachSelectedBlock(Fn fn);
    void flattenTables(QTextCursor& c);
    void onContentsChanged();
    void onCaretOrSelectionMoved();
    void onContentsChange(int from, int removed, int added);
    void splitJoinedLines();
    void insertPlainText(QTextCursor& c, QString text);
    void insertPlainTextFrom(const QMimeData* source);
    void onUndoCommandAdded();
    void chooseRichLayout();
    void useLayout(QAbstractTextDocumentLayout* layout);
    void followLayout();

    bool m_plainText = false;
    QList<QKeySequence> m_reserved;
    DisplayLines* m_lines = nullptr;
    QString m_diskPath;    // the file last loaded or saved
    FileStamp m_diskStamp; // and its state on disk then
    bool m_quiet = false;  // true while a load or clear replaces the whole content
    bool m_layoutCheckQueued = false;
    ViewZoom* m_zoom = nullptr;
    int m_lastAnchor = -1;
    int m_lastPosition = -1;
    // Undo steps (as counts of available steps after them) that changed a large part of the text.
    std::vector<int> m_bulkSteps;
};

} // namespace brimlox
