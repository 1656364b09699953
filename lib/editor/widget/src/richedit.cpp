#include "brimlox/richedit.h"

#include "brimlox/documentio.h"
#include "brimlox/filename.h"
#include "brimlox/keptcontent.h"
#include "brimlox/paraformat.h"
#include "brimlox/plaintext.h"
#include "brimlox/textdocument.h"
#include "brimlox/viewzoom.h"
#include "brimlox/displaylines.h"
#include "brimlox/plaintextlayout.h"
#include "brimlox/richflowlayout.h"

#include <QAbstractTextDocumentLayout>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <tuple>
#include <vector>

namespace brimlox {

namespace {

// Twips per point.
constexpr int TwipsPerPoint = 20;

// The hanging offset a bulleted paragraph gets at least, in points.
constexpr int MinBulletOffset = 10;

bool isStructureMarker(char16_t c) {
    return c == QChar::ObjectReplacementCharacter || c == 0xFDD0 || c == 0xFDD1;
}

// Characters that QTextCursor::insertText turns into paragraph or frame boundaries.
bool breaksParagraph(char16_t c) {
    return c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == 0xFDD0 || c == 0xFDD1;
}

// Edits that touch most of a shown document (loading, mapping every character, reformatting
// all of it) make Qt's layout redo the whole changed range synchronously at the end of the
// edit block, which costs seconds on a 10 MB text. With a null page size the layout ignores
// changes; setting the size back announces one whole-document change, which Qt lays out
// lazily (the visible part at once, the rest in idle time and on demand).
class LayoutPause {
public:
    explicit LayoutPause(QTextDocument* doc, bool active = true) : m_doc(active ? doc : nullptr) {
        if (m_doc) {
            m_size = m_doc->pageSize();
            m_doc->setPageSize(QSizeF(0, 0));
        }
    }
    ~LayoutPause() {
        // If the widget set a new width meanwhile (its scroll bar came or went), that one holds.
        if (m_doc && m_doc->pageSize() == QSizeF(0, 0))
            m_doc->setPageSize(m_size);
    }
    LayoutPause(const LayoutPause&) = delete;
    LayoutPause& operator=(const LayoutPause&) = delete;

private:
    QTextDocument* m_doc;
    QSizeF m_size;
};

void numbersToText(QTextDocument* doc, QTextCursor& c) {
    // Plain text has no lists: the numbers become text, last first so positions stay valid.
    std::vector<std::pair<int, QString>> labels;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (paraformat::isNumbered(b))
            labels.emplace_back(b.position(), b.textList()->itemText(b) + QLatin1Char(' '));
    for (auto it = labels.crbegin(); it != labels.crend(); ++it) {
        c.setPosition(it->first);
        c.insertText(it->second);
    }
}
// The hourglass over the text while an edit over a large part of the text runs (such edits
// can take over a fifth of a second); an hourglass already shown stays to its owner.
class BusyScope {
public:
    BusyScope(RichEdit* edit, bool active)
        : m_edit(active && edit->viewport()->cursor().shape() != Qt::WaitCursor ? edit : nullptr) {
        if (m_edit)
            m_edit->setBusy(true);
    }
    ~BusyScope() {
        if (m_edit)
            m_edit->setBusy(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    RichEdit* m_edit;
};

// Above this many characters a formatting edit pauses the layout (see LayoutPause); below it
// the synchronous relayout of the touched paragraphs is cheaper than a lazy relayout of all.
constexpr int BulkEditChars = 200000;

} // namespace

RichEdit::RichEdit(QWidget* parent) : QTextEdit(parent) {
    // A document whose lists stay cheap however long they are (see TextDocument), set up as
    // QTextEdit sets up its own.
    auto* doc = new TextDocument(this);
    doc->setDefaultFont(font());
    setDocument(doc);
    // No layout until the editor is shown and knows its width (a file opened at start-up
    // would otherwise be laid out for a width it never has).
    doc->setPageSize(QSizeF(0, 0));
    setAcceptRichText(true);
    setTabChangesFocus(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    m_lines = new DisplayLines(document(), this);
    m_zoom = new ViewZoom(this);
    useLayout(new RichFlowLayout(doc));
    // The page is paper: white, with black automatic text, also on a dark desktop, so the
    // document shows as it prints. Roles set here are kept when the desktop's palette changes.
    QPalette paper = palette();
    paper.setColor(QPalette::Base, Qt::white);
    paper.setColor(QPalette::Text, Qt::black);
    setPalette(paper);
    // contentsChanged comes once per edit block (or per single edit outside one).
    connect(document(), &QTextDocument::contentsChanged, this, &RichEdit::onContentsChanged);
    connect(document(), &QTextDocument::contentsChange, this, &RichEdit::onContentsChange);
    connect(document(), &QTextDocument::undoCommandAdded, this, &RichEdit::onUndoCommandAdded);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichEdit::onCaretOrSelectionMoved);
    connect(this, &QTextEdit::selectionChanged, this, &RichEdit::onCaretOrSelectionMoved);
}

RichEdit::~RichEdit() = default;

void RichEdit::onContentsChanged() {
    if (!m_quiet)
        emit changed();
}

void RichEdit::onContentsChange(int /*from*/, int removed, int added) {
    // The document reports a change after it has recorded its undo step, so the step just
    // recorded is the one that made this change.
    if (document()->isUndoRedoEnabled() && std::max(removed, added) > BulkEditChars)
        m_bulkSteps.push_back(document()->availableUndoSteps());
    // A table came or went: the other rich layout takes over once the edit is done.
    if (!m_plainText && !m_layoutCheckQueued &&
        RichFlowLayout::suits(document()) !=
            bool(qobject_cast<RichFlowLayout*>(document()->documentLayout()))) {
        m_layoutCheckQueued = true;
        QMetaObject::invokeMethod(this, &RichEdit::chooseRichLayout, Qt::QueuedConnection);
    }
}

void RichEdit::onUndoCommandAdded() {
    // A new step replaces every step that was taken back before it.
    const int steps = document()->availableUndoSteps();
    std::erase_if(m_bulkSteps, [steps](int s) { return s >= steps; });
}

void RichEdit::undo() {
    // Nothing to take back changes nothing: Qt would still bring the caret into view, which
    // after a bulk edit lays out all the text before it.
    if (!document()->isUndoAvailable())
        return;
    const int step = document()->availableUndoSteps();
    const bool bulk = std::find(m_bulkSteps.begin(), m_bulkSteps.end(), step) != m_bulkSteps.end();
    BusyScope busy(this, bulk);
    LayoutPause pause(document(), bulk);
    // Taking a step back is no new step: what it reports as changed is not remembered.
    const size_t marks = m_bulkSteps.size();
    QTextEdit::undo();
    m_bulkSteps.resize(std::min(marks, m_bulkSteps.size()));
}

void RichEdit::onCaretOrSelectionMoved() {
    // Qt reports a caret move and the selection change it causes separately; the window
    // needs to hear of each new caret/selection once.
    const QTextCursor c = textCursor();
    if (c.anchor() == m_lastAnchor && c.position() == m_lastPosition)
        return;
    m_lastAnchor = c.anchor();
    m_lastPosition = c.position();
    emit selectionChange();
}

// --- Files -------------------------------------------------------------------------------

void RichEdit::setPlainTextMode(bool on) {
    m_plainText = on;
    QTextDocument* doc = document();
    const bool plainShown = qobject_cast<PlainTextLayout*>(doc->documentLayout()) != nullptr;
    if (on == plainShown)
        return;
    if (!on && plaintext::hasJoinedLines(doc))
        splitJoinedLines();
    if (on)
        useLayout(new PlainTextLayout(doc));
    else
        chooseRichLayout();
}

void RichEdit::chooseRichLayout() {
    // Paragraphs alone get the layout that stays fast however long the text is; tables
    // need Qt's.
    m_layoutCheckQueued = false;
    if (m_plainText)
        return;
    QTextDocument* doc = document();
    const QAbstractTextDocumentLayout* current = doc->documentLayout();
    const bool flow = RichFlowLayout::suits(doc);
    const bool flowShown = qobject_cast<const RichFlowLayout*>(current) != nullptr;
    const bool plainShown = qobject_cast<const PlainTextLayout*>(current) != nullptr;
    if (flow == flowShown && !plainShown)
        return;
    useLayout(flow ? new RichFlowLayout(doc) : nullptr);
}

void RichEdit::useLayout(QAbstractTextDocumentLayout* layout) {
    QTextDocument* doc = document();
    const QVariant cursorWidth = doc->documentLayout()->property("cursorWidth");
    // The document owns its layout and deletes the old one; without one it makes Qt's
    // rich-text layout when asked.
    doc->setDocumentLayout(layout);
    doc->documentLayout()->setPaintDevice(viewport());
    kept::install(doc); // the new layout draws pictures, footnote marks and boxes too
    doc->documentLayout()->setProperty("cursorWidth", cursorWidth);
    followLayout();
    m_zoom->layoutReplaced();
    viewport()->update();
}

void RichEdit::followLayout() {
    // Paragraphs above the view laid out in idle time may grow or shrink: the view moves with
    // them, so the text shown stays where it is.
    auto* flow = qobject_cast<RichFlowLayout*>(document()->documentLayout());
    if (!flow)
        return;
    QScrollBar* bar = verticalScrollBar();
    flow->setAnchor(bar->value());
    connect(bar, &QScrollBar::valueChanged, flow, [flow](int value) { flow->setAnchor(value); });
    connect(flow, &RichFlowLayout::grewAbove, this,
            [bar](qreal delta) { bar->setValue(bar->value() + int(std::lround(delta))); });
}

QString RichEdit::loadFromFile(const QString& path) {
    // The reader fills the document in bulk; the window hears of it once, at the end.
    m_quiet = true;
    QString err;
    // Taken before reading: a change made while the file is read is noticed at the save.
    const FileStamp stamp = FileStamp::of(path);
    {
        LayoutPause pause(document());
        err = documentio::loadFile(path, m_plainText, document(), m_plainText);
        chooseRichLayout();
    }
    m_diskPath = err.isEmpty() ? path : QString();
    m_diskStamp = err.isEmpty() ? stamp : FileStamp();
    m_quiet = false;
    m_lines->invalidateAll();
    // The caret is at 0 after the content was replaced. Setting it again would ask Qt for
    // the caret rectangle, which makes it lay out the whole document at once.
    emit changed();
    return err;
}

QString RichEdit::saveToFile(const QString& path) {
    const QString err = documentio::saveFile(path, m_plainText, document());
    if (err.isEmpty()) {
        m_diskPath = path;
        m_diskStamp = FileStamp::of(path);
    }
    return err;
}

bool RichEdit::changedOnDisk(const QString& path) const {
    if (path.isEmpty() || path != m_diskPath)
        return false;
    // Something else in the file's place (a folder) is no other program's text to keep: the
    // save reports that it cannot write there.
    const FileStamp now = FileStamp::of(path);
    return now.exists && filename::isFile(path) && now != m_diskStamp;
}

qsizetype RichEdit::invalidBytesKept() const {
    return plaintext::invalidBytesOf(document());
}

void RichEdit::clearContent() {
    m_quiet = true;
    clear();
    document()->clearUndoRedoStacks();
    plaintext::forget(document());
    m_diskPath.clear();
    m_diskStamp = FileStamp();
    kept::forgetDocumentGroups(document());
    m_quiet = false;
    m_lines->invalidateAll();
    emit changed();
}

void RichEdit::splitJoinedLines() {
    // Rich text gives each paragraph its own format: the lines joined for plain text become
    // paragraphs again, as they were in the file.
    QTextDocument* doc = document();
    BusyScope busy(this, true);
    LayoutPause pause(doc);
    std::vector<int> breaks;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QString t = b.text();
        for (qsizetype i = t.indexOf(QChar::LineSeparator); i >= 0;
             i = t.indexOf(QChar::LineSeparator, i + 1))
            breaks.push_back(b.position() + int(i));
    }
    QTextCursor c(doc);
    c.beginEditBlock();
    // From the end, so that the positions collected stay where they were.
    for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
        c.setPosition(*it);
        c.setPosition(*it + 1, QTextCursor::KeepAnchor);
        c.insertBlock(c.blockFormat(), c.charFormat());
    }
    c.endEditBlock();
    plaintext::setJoinedLines(doc, false);
}

void RichEdit::insertPlainText(QTextCursor& c, QString text) {
    // Many lines pasted or typed into plain text are held as the loader holds them.
    if (!plaintext::joinLines(text).empty())
        plaintext::setJoinedLines(document(), true);
    QTextCharFormat chars = c.charFormat();
    chars.clearProperty(QTextFormat::ObjectType);
    c.insertText(text, chars);
}

// --- Selection ---------------------------------------------------------------------------

int RichEdit::selStart() const {
    return textCursor().selectionStart();
}
int RichEdit::selLength() const {
    return textCursor().selectionEnd() - textCursor().selectionStart();
}

void RichEdit::setCaret(int pos) {
    QTextCursor c = textCursor();
    c.setPosition(qBound(0, pos, textLength()));
    setTextCursor(c);
}

void RichEdit::selectRange(int start, int length) {
    QTextCursor c = textCursor();
    c.setPosition(qBound(0, start, textLength()));
    c.setPosition(qBound(0, start + length, textLength()), QTextCursor::KeepAnchor);
    setTextCursor(c);
    ensureCursorVisible();
}

QString RichEdit::selectedPlainText() const {
    QString t = textCursor().selectedText();
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return t;
}

namespace {

// Inserts text at c as QTextCursor::insertText does (every paragraph in the format of the
// paragraph where the insertion starts, the characters in the format of the character before
// the caret), except that when that paragraph is bulleted the new paragraphs go into disc
// lists of a bounded length (see BulletListRun) instead of all into its list.
void insertParagraphs(QTextCursor& c, const QString& text) {
    QTextCharFormat chars = c.charFormat();
    chars.clearProperty(QTextFormat::ObjectType);
    const bool plainBreaks = !text.contains(QLatin1Char('\r')) && !text.contains(QChar::ParagraphSeparator);
    if (!text.contains(QLatin1Char('\n')) || !plainBreaks) {
        c.insertText(text, chars);
        return;
    }
    c.beginEditBlock();
    c.removeSelectedText();
    QTextList* list = c.currentList();
    if (!list) {
        c.insertText(text, chars);
        c.endEditBlock();
        return;
    }
    const QTextListFormat listFormat = list->format();
    QTextBlockFormat paragraph = c.blockFormat();
    int inList = list->count();
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        const QStringView part = QStringView(text).mid(from, (end < 0 ? text.size() : end) - from);
        if (!part.isEmpty())
            c.insertText(part.toString(), chars);
        if (end < 0)
            break;
        c.insertBlock(paragraph, chars);
        if (++inList >= paraformat::BulletListRun) {
            c.createList(listFormat);
            paragraph = c.blockFormat();
            inList = 1;
        }
        from = end + 1;
    }
    c.endEditBlock();
}

} // namespace

void RichEdit::replaceSelection(const QString& text, bool canUndo) {
    QTextCursor c = textCursor();
    const bool large = c.selectionEnd() - c.selectionStart() > BulkEditChars;
    BusyScope busy(this, large);
    {
        LayoutPause pause(document(), large);
        if (m_plainText)
            insertPlainText(c, text);
        else
            insertParagraphs(c, text);
    }
    setTextCursor(c);
    // Qt cannot keep one edit out of its undo history while keeping the steps before it
    // (they would replay onto text they never saw); so a replacement that must not be
    // undone ends the history. Switching undo off around the edit would corrupt the stack.
    if (!canUndo)
        document()->clearUndoRedoStacks();
}

void RichEdit::mapSelectedText(QString (*map)(const QString&), bool canUndo) {
    // What the user sees selected: a selection that crosses cells is a block of whole cells,
    // one that runs into a table from outside takes the whole table (Qt widens it so).
    const QTextCursor sel = textCursor();
    const int start = sel.selectionStart(), end = sel.selectionEnd();
    std::vector<std::pair<int, int>> ranges;
    if (sel.hasComplexSelection() && sel.currentTable()) {
        int row0 = 0, rows = 0, col0 = 0, cols = 0;
        sel.selectedTableCells(&row0, &rows, &col0, &cols);
        QTextTable* table = sel.currentTable();
        for (int r = row0; r < row0 + rows; ++r) {
            for (int col = col0; col < col0 + cols; ++col) {
                const QTextTableCell cell = table->cellAt(r, col);
                // A merged cell is met once per grid position it covers: take it once.
                if (cell.isValid() && cell.row() == r && cell.column() == col)
                    ranges.emplace_back(cell.firstPosition(), cell.lastPosition());
            }
        }
    } else {
        ranges.emplace_back(start, end);
    }
    // Where a position is: its frame and, in a table, its cell.
    const auto place = [this](int pos) {
        QTextFrame* frame = document()->frameAt(pos);
        const auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            return std::tuple(frame, -1, -1);
        const QTextTableCell cell = table->cellAt(pos);
        return std::tuple(frame, cell.row(), cell.column());
    };
    bool crosses = sel.hasComplexSelection();
    const auto first = place(start);
    for (QTextBlock b = document()->findBlock(start); !crosses && b.isValid() && b.position() <= end;
         b = b.next())
        crosses = place(qMin(end, qMax(start, b.position()))) != first;
    // A selection inside one paragraph chain goes back as plain text: all of it in the one
    // format text typed at the caret would get. Paragraphs stay as they are (their formats,
    // bullets and numbers), and so do pictures and other objects: only letters change, in
    // place, so that no paragraph is taken out of its list and put back (which costs seconds
    // on a long list). Across cells each piece keeps its own format.
    const bool flatten = !crosses;
    QTextCharFormat chars = sel.charFormat();
    chars.clearProperty(QTextFormat::ObjectType);
    struct Piece {
        int pos;
        QString text;
        QTextCharFormat format;
    };
    std::vector<Piece> pieces;
    std::vector<int> objects; // positions of the objects in the selection, which keep their format
    for (const auto& [rangeStart, rangeEnd] : ranges) {
        for (QTextBlock b = document()->findBlock(rangeStart); b.isValid() && b.position() < rangeEnd;
             b = b.next()) {
            // Consecutive text fragments of a paragraph form one run when the format is
            // flattened anyway (fewer, longer rewrites); an object ends a run.
            int runStart = -1;
            QString run;
            const auto endRun = [&] {
                if (runStart < 0)
                    return;
                const QString mapped = map(run);
                if (mapped.size() == run.size()) {
                    qsizetype i = 0, j = run.size();
                    while (i < j && mapped.at(i) == run.at(i))
                        ++i;
                    while (j > i && mapped.at(j - 1) == run.at(j - 1))
                        --j;
                    // Written back in pieces around characters that writing would turn
                    // into paragraph ends (a stray CR kept from a file).
                    for (qsizetype k = i; k < j;) {
                        qsizetype e = k;
                        while (e < j && !breaksParagraph(mapped.at(e).unicode()))
                            ++e;
                        if (e > k)
                            pieces.push_back({runStart + int(k), mapped.mid(k, e - k), chars});
                        k = e + 1;
                    }
                }
                runStart = -1;
                run.clear();
            };
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                const int from = qMax(rangeStart, frag.position());
                const int to = qMin(rangeEnd, frag.position() + frag.length());
                if (from >= to)
                    continue;
                if (frag.charFormat().objectType() != QTextFormat::NoObject) {
                    endRun();
                    for (int pos = from; pos < to; ++pos)
                        objects.push_back(pos);
                    continue;
                }
                const QString text = frag.text().mid(from - frag.position(), to - from);
                if (flatten) {
                    if (runStart < 0)
                        runStart = from;
                    run += text;
                    continue;
                }
                const QString mapped = map(text);
                if (mapped != text && mapped.size() == text.size())
                    pieces.push_back({from, mapped, frag.charFormat()});
            }
            endRun();
        }
    }
    const bool large = end - start > BulkEditChars;
    BusyScope busy(this, large);
    {
        LayoutPause pause(document(), large);
        QTextCursor c(document());
        c.beginEditBlock();
        for (const Piece& p : pieces) {
            c.setPosition(p.pos);
            c.setPosition(p.pos + int(p.text.size()), QTextCursor::KeepAnchor);
            c.insertText(p.text, p.format);
        }
        if (flatten) {
            // The paragraph ends inside the selection take the format too (it is the format
            // of the paragraph that follows each of them): only objects keep theirs.
            int from = start;
            objects.push_back(end);
            for (const int object : objects) {
                if (object > from) {
                    c.setPosition(from);
                    c.setPosition(object, QTextCursor::KeepAnchor);
                    c.setCharFormat(chars);
                }
                from = object + 1;
            }
        }
        c.endEditBlock();
        if (large) {
            // The caret goes behind the text while the layout is paused and the view stays
            // where it was: showing the caret at the end of a long selection would make Qt
            // lay out all the text before it at once (seconds on a long text) instead of
            // in idle time.
            const int x = horizontalScrollBar()->value(), y = verticalScrollBar()->value();
            setCaret(end);
            horizontalScrollBar()->setValue(x);
            verticalScrollBar()->setValue(y);
        }
    }
    if (!large)
        setCaret(end);
    if (!canUndo)
        document()->clearUndoRedoStacks();
}

int RichEdit::textLength() const {
    return qMax(0, document()->characterCount() - 1);
}

// --- Display lines -----------------------------------------------------------------------

bool RichEdit::isLayoutPending() const {
    const auto* flow = qobject_cast<const RichFlowLayout*>(document()->documentLayout());
    return flow && flow->hasPendingLayout();
}

int RichEdit::lineFromChar(int pos) const {
    return m_lines->lineFromChar(qBound(0, pos, textLength()));
}

int RichEdit::lineIndex(int line) const {
    return m_lines->lineIndex(line);
}

// --- Character attributes ----------------------------------------------------------------

QTextCharFormat RichEdit::selectionCharFormat() const {
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return c.charFormat(); // includes a format chosen for the next typed text
    // The format of the first selected character is the one before position start + 1.
    QTextCursor first(document());
    first.setPosition(c.selectionStart() + 1);
    return first.charFormat();
}

QFont RichEdit::resolvedFont(const QTextCharFormat& f) const {
    return f.font().resolve(document()->defaultFont());
}

TextStyles RichEdit::selStyle() const {
    const QFont f = resolvedFont(selectionCharFormat());
    TextStyles s;
    if (f.weight() >= QFont::DemiBold)
        s |= TextStyle::Bold;
    if (f.italic())
        s |= TextStyle::Italic;
    if (f.underline())
        s |= TextStyle::Underline;
    if (f.strikeOut())
        s |= TextStyle::StrikeOut;
    return s;
}

void RichEdit::setSelStyle(TextStyles styles) {
    QTextCharFormat f;
    f.setFontWeight(styles.testFlag(TextStyle::Bold) ? QFont::Bold : QFont::Normal);
    f.setFontItalic(styles.testFlag(TextStyle::Italic));
    f.setFontUnderline(styles.testFlag(TextStyle::Underline));
    f.setFontStrikeOut(styles.testFlag(TextStyle::StrikeOut));
    BusyScope busy(this, selLength() > BulkEditChars);
    LayoutPause pause(document(), selLength() > BulkEditChars);
    mergeCurrentCharFormat(f);
}

QColor RichEdit::selColor() const {
    const QTextCharFormat f = selectionCharFormat();
    if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().style() == Qt::NoBrush)
        return QColor();
    return f.foreground().color();
}

void RichEdit::setSelColor(const QColor& color) {
    QTextCursor c = textCursor();
    BusyScope busy(this, c.selectionEnd() - c.selectionStart() > BulkEditChars);
    LayoutPause pause(document(), c.selectionEnd() - c.selectionStart() > BulkEditChars);
    if (color.isValid()) {
        QTextCharFormat f;
        f.setForeground(color);
        mergeCurrentCharFormat(f);
        return;
    }
    // The automatic colour is the absence of a colour: remove it fragment by fragment.
    if (!c.hasSelection()) {
        QTextCharFormat f = c.charFormat();
        f.clearForeground();
        setCurrentCharFormat(f);
        return;
    }
    const int start = c.selectionStart(), end = c.selectionEnd();
    // Collect first, then rewrite: changing a format while walking the fragments would
    // invalidate the walk.
    struct Piece {
        int from, to;
        QTextCharFormat format;
    };
    std::vector<Piece> pieces;
    for (QTextBlock b = document()->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int from = qMax(start, frag.position());
            const int to = qMin(end, frag.position() + frag.length());
            if (from >= to || !frag.charFormat().hasProperty(QTextFormat::ForegroundBrush))
                continue;
            QTextCharFormat f = frag.charFormat();
            f.clearForeground();
            pieces.push_back({from, to, f});
        }
    }
    QTextCursor w(document());
    w.beginEditBlock();
    for (const Piece& p : pieces) {
        w.setPosition(p.from);
        w.setPosition(p.to, QTextCursor::KeepAnchor);
        w.setCharFormat(p.format);
    }
    w.endEditBlock();
}

QFont RichEdit::selFont() const {
    QFont f = resolvedFont(selectionCharFormat());
    // Sizes are reported in whole points, truncated.
    if (f.pointSizeF() > 0)
        f.setPointSize(qMax(1, int(f.pointSizeF())));
    return f;
}

void RichEdit::applyFont(const QFont& font, const QColor& color) {
    QTextCharFormat f;
    f.setFontFamilies({font.family()});
    if (font.pointSizeF() > 0)
        f.setFontPointSize(font.pointSizeF());
    f.setFontWeight(font.bold() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(font.italic());
    f.setFontUnderline(font.underline());
    f.setFontStrikeOut(font.strikeOut());
    if (color.isValid())
        f.setForeground(color);
    BusyScope busy(this, selLength() > BulkEditChars);
    LayoutPause pause(document(), selLength() > BulkEditChars);
    mergeCurrentCharFormat(f);
}

bool RichEdit::applyFontChanges(const QFont& from, const QFont& to, const QColor& color) {
    const auto bold = [](const QFont& f) { return f.weight() >= QFont::DemiBold; };
    QTextCharFormat f;
    if (to.family() != from.family())
        f.setFontFamilies({to.family()});
    if (to.pointSizeF() > 0 && to.pointSizeF() != from.pointSizeF())
        f.setFontPointSize(to.pointSizeF());
    if (bold(to) != bold(from))
        f.setFontWeight(bold(to) ? QFont::Bold : QFont::Normal);
    if (to.italic() != from.italic())
        f.setFontItalic(to.italic());
    if (to.underline() != from.underline())
        f.setFontUnderline(to.underline());
    if (to.strikeOut() != from.strikeOut())
        f.setFontStrikeOut(to.strikeOut());
    if (color.isValid())
        f.setForeground(color);
    if (f.properties().isEmpty())
        return false;
    LayoutPause pause(document(), selLength() > BulkEditChars);
    mergeCurrentCharFormat(f);
    return true;
}

void RichEdit::setDefaultStyle(TextStyles styles) {
    // Only the format of text typed next changes (and of the empty paragraph it goes into);
    // the document's default font stays, so that loaded text without a style stays plain.
    setSelStyle(styles);
    QTextCursor c = textCursor();
    if (!c.hasSelection() && c.block().length() == 1) {
        QTextCharFormat f = c.block().charFormat();
        f.merge(currentCharFormat());
        const bool quiet = m_quiet;
        m_quiet = true;
        c.setBlockCharFormat(f);
        m_quiet = quiet;
    }
}

// --- Paragraph attributes ----------------------------------------------------------------

QTextBlockFormat RichEdit::selectionBlockFormat() const {
    return document()->findBlock(textCursor().selectionStart()).blockFormat();
}

template <typename Fn> void RichEdit::forEachSelectedBlock(Fn fn) {
    const QTextCursor sel = textCursor();
    const QTextBlock last = document()->findBlock(sel.selectionEnd());
    BusyScope busy(this, sel.selectionEnd() - sel.selectionStart() > BulkEditChars);
    LayoutPause pause(document(), sel.selectionEnd() - sel.selectionStart() > BulkEditChars);
    QTextCursor c(document());
    c.beginEditBlock();
    for (QTextBlock b = document()->findBlock(sel.selectionStart()); b.isValid(); b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        fn(b, f);
        if (f != b.blockFormat()) {
            c.setPosition(b.position());
            c.setBlockFormat(f);
        }
        if (b == last)
            break;
    }
    c.endEditBlock();
}

ParaAlignment RichEdit::paraAlignment() const {
    const Qt::Alignment a = selectionBlockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        return ParaAlignment::Center;
    if (a & Qt::AlignRight)
        return ParaAlignment::Right;
    return ParaAlignment::Left;
}

void RichEdit::setParaAlignment(ParaAlignment a) {
    Qt::Alignment qa = Qt::AlignLeft | Qt::AlignAbsolute;
    if (a == ParaAlignment::Right)
        qa = Qt::AlignRight | Qt::AlignAbsolute;
    else if (a == ParaAlignment::Center)
        qa = Qt::AlignHCenter;
    forEachSelectedBlock([qa](const QTextBlock&, QTextBlockFormat& f) { f.setAlignment(qa); });
}

bool RichEdit::paraBullet() const {
    return paraformat::isBulleted(document()->findBlock(textCursor().selectionStart()));
}

void RichEdit::setParaBullet(bool on) {
    const QTextCursor sel = textCursor();
    BusyScope busy(this, sel.selectionEnd() - sel.selectionStart() > BulkEditChars);
    LayoutPause pause(document(), sel.selectionEnd() - sel.selectionStart() > BulkEditChars);
    QTextCursor c(document());
    c.beginEditBlock();
    if (on) {
        if (paraOffset() < MinBulletOffset)
            setParaOffset(MinBulletOffset);
        // Paragraphs that have no bullet yet join new disc lists (of a bounded length, see
        // BulletListRun); the bullet stands in the hanging area, so a list adds no indent.
        QTextList* list = nullptr;
        const QTextBlock last = document()->findBlock(sel.selectionEnd());
        for (QTextBlock b = document()->findBlock(sel.selectionStart()); b.isValid(); b = b.next()) {
            if (!b.textList()) {
                if (!list || list->count() >= paraformat::BulletListRun) {
                    QTextListFormat lf;
                    lf.setStyle(QTextListFormat::ListDisc);
                    lf.setIndent(0);
                    c.setPosition(b.position());
                    list = c.createList(lf);
                } else {
                    list->add(b);
                }
            }
            if (b == last)
                break;
        }
    } else {
        setParaOffset(0);
        const QTextBlock last = document()->findBlock(sel.selectionEnd());
        for (QTextBlock b = document()->findBlock(sel.selectionStart()); b.isValid(); b = b.next()) {
            if (QTextList* list = b.textList())
                list->remove(b);
            if (b == last)
                break;
        }
    }
    forEachSelectedBlock([](const QTextBlock& b, QTextBlockFormat& f) {
        paraformat::setIndents(f, paraformat::firstIndent(f), paraformat::offset(f),
                               paraformat::rightIndent(f), paraformat::isListed(b));
    });
    c.endEditBlock();
}

int RichEdit::paraFirstIndent() const {
    return paraformat::toPoints(paraformat::firstIndent(selectionBlockFormat()));
}

void RichEdit::setParaFirstIndent(int points) {
    const int tw = points * TwipsPerPoint;
    forEachSelectedBlock([tw](const QTextBlock& b, QTextBlockFormat& f) {
        paraformat::setIndents(f, tw, paraformat::offset(f), paraformat::rightIndent(f),
                               paraformat::isListed(b));
    });
}

int RichEdit::paraOffset() const {
    return paraformat::toPoints(paraformat::offset(selectionBlockFormat()));
}

void RichEdit::setParaOffset(int points) {
    const int tw = points * TwipsPerPoint;
    forEachSelectedBlock([tw](const QTextBlock& b, QTextBlockFormat& f) {
        paraformat::setIndents(f, paraformat::firstIndent(f), tw, paraformat::rightIndent(f),
                               paraformat::isListed(b));
    });
}

// --- Whole-text operations ---------------------------------------------------------------

void RichEdit::resetToPlainFormatting() {
    BusyScope busy(this, textLength() > BulkEditChars);
    LayoutPause pause(document(), textLength() > BulkEditChars);
    QTextCursor c(document());
    c.beginEditBlock();
    flattenTables(c);
    numbersToText(document(), c);
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (QTextList* list = b.textList())
            list->remove(b);
    }
    // Plain text has no pictures, footnotes, fields or page settings.
    kept::dropAll(document());
    c.select(QTextCursor::Document);
    QTextBlockFormat bf;
    bf.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    paraformat::setIndents(bf, 0, 0, 0);
    c.setBlockFormat(bf);
    QTextCharFormat cf;
    cf.setFontFamilies({QStringLiteral("Arial")});
    cf.setFontPointSize(12);
    cf.setFontWeight(QFont::Normal);
    cf.setFontItalic(false);
    cf.setFontUnderline(false);
    cf.setFontStrikeOut(false);
    cf.setForeground(QColor(Qt::black));
    c.setCharFormat(cf);
    c.setBlockCharFormat(cf);
    c.endEditBlock();
    // The formatting just removed must not come back through Undo.
    document()->clearUndoRedoStacks();
    c.setPosition(0);
    setTextCursor(c); // caret to 0 without scrolling the (paused) layout
    setCurrentCharFormat(cf);
}

void RichEdit::flattenTables(QTextCursor& c) {
    // Last first, so that the positions of the ones before stay valid.
    const QList<QTextFrame*> frames = document()->rootFrame()->childFrames();
    for (auto it = frames.crbegin(); it != frames.crend(); ++it) {
        auto* table = qobject_cast<QTextTable*>(*it);
        if (!table)
            continue;
        const QString rows = plaintext::tableText(table, u"\n");
        const int at = table->firstPosition() - 1;
        // Removing the table removes the paragraph ends around it as well: the paragraph
        // before it and the one after it meet at 'at'. The empty paragraph Qt keeps before a
        // table at the very start is dropped with it.
        table->removeRows(0, table->rows());
        c.setPosition(at);
        const bool textAfter = c.positionInBlock() < c.block().length() - 1;
        QString text = rows;
        if (at > 0)
            text.prepend(QLatin1Char('\n'));
        if (textAfter)
            text += QLatin1Char('\n');
        c.insertText(text);
    }
}

int RichEdit::mapCharacters(QChar (*map)(QChar)) {
    // One span per fragment (one format), from its first to its last changed character, is
    // rewritten in that fragment's format: characters outside the spans are not touched and
    // the ones inside keep their format. Per-character edits would split the text into
    // hundreds of thousands of pieces and take seconds on a 10 MB text. Lengths stay equal,
    // so the positions collected stay valid while the spans are written.
    struct Span {
        int pos;
        QString text;
        QTextCharFormat format;
    };
    std::vector<Span> spans;
    int changed = 0;
    // map is asked once per distinct character: a text has few of them and millions of characters.
    std::vector<char32_t> memo(0x10000, char32_t(-1));
    const auto mapped = [&memo, map](QChar c) {
        char32_t& m = memo[c.unicode()];
        if (m == char32_t(-1))
            m = map(c).unicode();
        return QChar(char16_t(m));
    };
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            QString text = frag.text();
            qsizetype first = -1, last = -1;
            for (qsizetype i = 0; i < text.size(); ++i) {
                const QChar from = text.at(i);
                if (isStructureMarker(from.unicode()))
                    continue;
                const QChar to = mapped(from);
                if (to == from)
                    continue;
                text[i] = to;
                ++changed;
                if (first < 0)
                    first = i;
                last = i;
            }
            if (first >= 0)
                spans.push_back(
                    {frag.position() + int(first), text.mid(first, last - first + 1), frag.charFormat()});
        }
    }
    // Undo would replay older steps onto letters they never saw (and bring back the
    // formatting a switch to plain text removed just before): the history ends here.
    document()->clearUndoRedoStacks();
    if (spans.empty())
        return 0;
    const int caret = textCursor().position(), anchor = textCursor().anchor();
    {
        BusyScope busy(this, textLength() > BulkEditChars);
        LayoutPause pause(document(), textLength() > BulkEditChars);
        // One edit block: the whole mapping is one undo step.
        QTextCursor c(document());
        c.beginEditBlock();
        for (const Span& sp : spans) {
            c.setPosition(sp.pos);
            c.setPosition(sp.pos + int(sp.text.size()), QTextCursor::KeepAnchor);
            c.insertText(sp.text, sp.format);
        }
        c.endEditBlock();
    }
    document()->clearUndoRedoStacks();
    // Put back a selection that a rewritten span moved (this makes Qt lay out up to it).
    if (textCursor().position() != caret || textCursor().anchor() != anchor) {
        QTextCursor keep = textCursor();
        keep.setPosition(anchor);
        keep.setPosition(caret, QTextCursor::KeepAnchor);
        setTextCursor(keep);
    }
    return changed;
}

// --- Search ------------------------------------------------------------------------------

int RichEdit::replaceAllFromSelection(const QString& text, const QString& replacement, bool wholeWord,
                                      bool matchCase) {
    BusyScope busy(this, textLength() > BulkEditChars);
    LayoutPause pause(document(), textLength() > BulkEditChars);
    QTextCursor cursor = textCursor();
    bool editing = false;
    const auto begin = [&] {
        if (!editing)
            cursor.beginEditBlock();
        editing = true;
    };
    if (cursor.hasSelection()) {
        begin();
        cursor.insertText(replacement);
    }
    int end = cursor.position();
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int len = int(text.size());
    const int growth = int(replacement.size()) - len;
    QString seenReplacement = replacement;
    seenReplacement.replace(QChar::Nbsp, QLatin1Char(' '));
    // Paragraph by paragraph (a match never spans paragraphs): the matches are found as a
    // search from the end of each replacement would find them, on the paragraph's text with
    // the earlier replacements made; then each run of one format has the span from its first
    // to its last match rewritten at once, keeping its format. Rewriting match by match
    // costs two edits per match, which for hundreds of thousands of matches takes seconds.
    QTextBlock block = text.isEmpty() ? QTextBlock() : document()->findBlock(end);
    std::vector<int> hits; // offsets of the matches in the paragraph's original text
    while (block.isValid()) {
        const int blockPos = block.position();
        const QString original = block.text();
        QString seen = original; // as a search sees it: a non-breaking space matches a blank
        seen.replace(QChar::Nbsp, QLatin1Char(' '));
        hits.clear();
        qsizetype idx = std::max(0, end - blockPos);
        int delta = 0;
        while ((idx = seen.indexOf(text, idx, cs)) >= 0) {
            const qsizetype after = idx + len;
            const bool whole = (idx == 0 || !seen.at(idx - 1).isLetterOrNumber()) &&
                               (after >= seen.size() || !seen.at(after).isLetterOrNumber());
            if (wholeWord && !whole) {
                ++idx;
                continue;
            }
            hits.push_back(int(idx) - delta);
            seen.replace(idx, len, seenReplacement);
            idx += seenReplacement.size();
            delta += growth;
        }
        if (!hits.empty()) {
            begin();
            // The runs of one format, from the paragraph's end, so that earlier offsets hold.
            struct Run {
                int from, to;
                QTextCharFormat format;
            };
            std::vector<Run> runs;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                runs.push_back(
                    {f.position() - blockPos, f.position() - blockPos + f.length(), f.charFormat()});
            }
            size_t h = hits.size();
            for (auto run = runs.rbegin(); run != runs.rend() && h > 0; ++run) {
                size_t first = h;
                while (first > 0 && hits[first - 1] >= run->from && hits[first - 1] + len <= run->to)
                    --first;
                if (first < h) {
                    QString span;
                    int at = hits[first];
                    for (size_t k = first; k < h; ++k) {
                        span += QStringView(original).mid(at, hits[k] - at);
                        span += replacement;
                        at = hits[k] + len;
                    }
                    cursor.setPosition(blockPos + hits[first]);
                    cursor.setPosition(blockPos + hits[h - 1] + len, QTextCursor::KeepAnchor);
                    cursor.insertText(span, run->format);
                    h = first;
                }
                // A match that starts in an earlier run spans two formats: as typed over.
                while (h > 0 && hits[h - 1] < run->from && hits[h - 1] + len > run->from) {
                    --h;
                    cursor.setPosition(blockPos + hits[h]);
                    cursor.setPosition(blockPos + hits[h] + len, QTextCursor::KeepAnchor);
                    cursor.insertText(replacement);
                }
            }
            end = blockPos + hits.back() + int(hits.size() - 1) * growth + int(replacement.size());
        }
        block = block.next();
    }
    if (editing) {
        cursor.endEditBlock();
        cursor.setPosition(end);
    }
    return end;
}

int RichEdit::findText(const QString& text, int start, int length, bool wholeWord, bool matchCase) const {
    if (text.isEmpty() || length <= 0)
        return -1;
    const int from = qMax(0, start);
    const int end = qMin(textLength(), start + length);
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A match never spans paragraphs; blocks are searched one by one from the start, and
    // the first match that ends past the limit ends the search.
    for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() < end; b = b.next()) {
        QString t = b.text();
        // A non-breaking space matches a blank, as it looks like one.
        t.replace(QChar::Nbsp, QLatin1Char(' '));
        qsizetype idx = qMax(0, from - b.position());
        while ((idx = t.indexOf(text, idx, cs)) >= 0) {
            const int pos = b.position() + int(idx);
            if (pos + text.size() > end)
                return -1;
            const qsizetype after = idx + text.size();
            const bool whole = (idx == 0 || !t.at(idx - 1).isLetterOrNumber()) &&
                               (after >= t.size() || !t.at(after).isLetterOrNumber());
            if (!wholeWord || whole)
                return pos;
            ++idx;
        }
    }
    return -1;
}

// --- Keys --------------------------------------------------------------------------------

bool RichEdit::isReserved(QKeyEvent* e) const {
    const QKeySequence seq(e->keyCombination());
    for (const QKeySequence& k : m_reserved) {
        if (k.matches(seq) == QKeySequence::ExactMatch)
            return true;
    }
    return false;
}

bool RichEdit::event(QEvent* e) {
    // Leave reserved keys to the window's shortcuts instead of claiming them as editing keys.
    if (e->type() == QEvent::ShortcutOverride && isReserved(static_cast<QKeyEvent*>(e))) {
        e->ignore();
        return true;
    }
    return QTextEdit::event(e);
}

void RichEdit::insertPlainTextFrom(const QMimeData* source) {
    if (!source)
        return;
    QTextCursor c = textCursor();
    LayoutPause pause(document(), source->text().size() > BulkEditChars);
    insertPlainText(c, source->text());
    setTextCursor(c);
}

void RichEdit::keyPressEvent(QKeyEvent* e) {
    // A reserved key that reaches us belongs to a disabled command: swallow it.
    if (isReserved(e)) {
        e->accept();
        return;
    }
    // Qt's own zoom keys would change the document's default font; ours scale the view only.
    if (m_zoom->handleKey(e))
        return;
    QTextEdit::keyPressEvent(e);
}

void RichEdit::wheelEvent(QWheelEvent* e) {
    if (!m_zoom->handleWheel(e))
        QTextEdit::wheelEvent(e);
}

// --- Drag and drop -------------------------------------------------------------------------

QString RichEdit::droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return {};
    return filename::fromUrl(urls.first());
}

void RichEdit::dragEnterEvent(QDragEnterEvent* e) {
    if (!droppedFile(e->mimeData()).isEmpty())
        e->acceptProposedAction();
    else
        QTextEdit::dragEnterEvent(e);
}

void RichEdit::dragMoveEvent(QDragMoveEvent* e) {
    if (!droppedFile(e->mimeData()).isEmpty())
        e->acceptProposedAction();
    else
        QTextEdit::dragMoveEvent(e);
}

void RichEdit::dropEvent(QDropEvent* e) {
    const QString path = droppedFile(e->mimeData());
    if (path.isEmpty()) {
        QTextEdit::dropEvent(e);
        return;
    }
    e->acceptProposedAction();
    emit fileDropped(path);
}

} // namespace brimlox
