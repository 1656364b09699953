#include "brimlox/richedit.h"

#include "brimlox/documentio.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

namespace brimlox {

RichEdit::RichEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    setTabChangesFocus(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    connect(document(), &QTextDocument::contentsChanged, this, &RichEdit::changed);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichEdit::selectionChange);
    connect(this, &QTextEdit::selectionChanged, this, &RichEdit::selectionChange);
}

RichEdit::~RichEdit() = default;

QString RichEdit::loadFromFile(const QString& path)
{
    return documentio::loadFile(path, m_plainText, document());
}

QString RichEdit::saveToFile(const QString& path)
{
    return documentio::saveFile(path, m_plainText, document());
}

void RichEdit::clearContent()
{
    clear();
}

int RichEdit::selStart() const { return textCursor().selectionStart(); }
int RichEdit::selLength() const { return textCursor().selectionEnd() - textCursor().selectionStart(); }

void RichEdit::setCaret(int pos)
{
    QTextCursor c = textCursor();
    c.setPosition(qBound(0, pos, textLength()));
    setTextCursor(c);
}

void RichEdit::selectRange(int start, int length)
{
    QTextCursor c = textCursor();
    c.setPosition(qBound(0, start, textLength()));
    c.setPosition(qBound(0, start + length, textLength()), QTextCursor::KeepAnchor);
    setTextCursor(c);
    ensureCursorVisible();
}

QString RichEdit::selectedPlainText() const
{
    QString t = textCursor().selectedText();
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return t;
}

void RichEdit::replaceSelection(const QString& text, bool canUndo)
{
    QTextCursor c = textCursor();
    const bool undo = document()->isUndoRedoEnabled();
    if (!canUndo)
        document()->setUndoRedoEnabled(false);
    c.insertText(text);
    if (!canUndo)
        document()->setUndoRedoEnabled(undo);
    setTextCursor(c);
}

int RichEdit::textLength() const
{
    return qMax(0, document()->characterCount() - 1);
}

int RichEdit::lineFromChar(int pos) const
{
    const QTextBlock block = document()->findBlock(pos);
    if (!block.isValid())
        return 0;
    int line = 0;
    for (QTextBlock b = document()->begin(); b.isValid() && b != block; b = b.next())
        line += qMax(1, b.layout() ? b.layout()->lineCount() : 1);
    const QTextLayout* layout = block.layout();
    if (layout && layout->lineCount() > 0) {
        const QTextLine l = layout->lineForTextPosition(pos - block.position());
        if (l.isValid())
            line += l.lineNumber();
    }
    return line;
}

int RichEdit::lineIndex(int line) const
{
    int first = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const int count = qMax(1, b.layout() ? b.layout()->lineCount() : 1);
        if (line < first + count) {
            const QTextLayout* layout = b.layout();
            if (layout && layout->lineCount() > 0)
                return b.position() + layout->lineAt(line - first).textStart();
            return b.position();
        }
        first += count;
    }
    return textLength();
}

TextStyles RichEdit::selStyle() const
{
    const QTextCharFormat f = textCursor().charFormat();
    TextStyles s;
    if (f.fontWeight() >= QFont::Bold)
        s |= TextStyle::Bold;
    if (f.fontItalic())
        s |= TextStyle::Italic;
    if (f.fontUnderline())
        s |= TextStyle::Underline;
    if (f.fontStrikeOut())
        s |= TextStyle::StrikeOut;
    return s;
}

void RichEdit::setSelStyle(TextStyles styles)
{
    QTextCharFormat f;
    f.setFontWeight(styles.testFlag(TextStyle::Bold) ? QFont::Bold : QFont::Normal);
    f.setFontItalic(styles.testFlag(TextStyle::Italic));
    f.setFontUnderline(styles.testFlag(TextStyle::Underline));
    f.setFontStrikeOut(styles.testFlag(TextStyle::StrikeOut));
    mergeCurrentCharFormat(f);
}

QColor RichEdit::selColor() const
{
    const QTextCharFormat f = textCursor().charFormat();
    if (!f.hasProperty(QTextFormat::ForegroundBrush))
        return QColor();
    return f.foreground().color();
}

void RichEdit::setSelColor(const QColor& color)
{
    QTextCursor c = textCursor();
    if (!color.isValid()) {
        QTextCharFormat f = c.charFormat();
        f.clearForeground();
        if (c.hasSelection())
            c.setCharFormat(f);
        setCurrentCharFormat(f);
        return;
    }
    QTextCharFormat f;
    f.setForeground(color);
    mergeCurrentCharFormat(f);
}

QFont RichEdit::selFont() const
{
    return textCursor().charFormat().font();
}

void RichEdit::applyFont(const QFont& font, const QColor& color)
{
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
    mergeCurrentCharFormat(f);
}

void RichEdit::setDefaultStyle(TextStyles styles)
{
    QFont f = document()->defaultFont();
    f.setBold(styles.testFlag(TextStyle::Bold));
    f.setItalic(styles.testFlag(TextStyle::Italic));
    f.setUnderline(styles.testFlag(TextStyle::Underline));
    f.setStrikeOut(styles.testFlag(TextStyle::StrikeOut));
    document()->setDefaultFont(f);
    setSelStyle(styles);
}

ParaAlignment RichEdit::paraAlignment() const
{
    const Qt::Alignment a = textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        return ParaAlignment::Center;
    if (a & Qt::AlignRight)
        return ParaAlignment::Right;
    return ParaAlignment::Left;
}

void RichEdit::setParaAlignment(ParaAlignment a)
{
    switch (a) {
    case ParaAlignment::Left: setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); break;
    case ParaAlignment::Right: setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
    case ParaAlignment::Center: setAlignment(Qt::AlignHCenter); break;
    }
}

bool RichEdit::paraBullet() const
{
    return textCursor().currentList() != nullptr;
}

void RichEdit::setParaBullet(bool on)
{
    QTextCursor c = textCursor();
    c.beginEditBlock();
    if (on) {
        if (paraOffset() < 10)
            setParaOffset(10);
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDisc);
        c.createList(lf);
    } else {
        setParaOffset(0);
        for (QTextBlock b = document()->findBlock(c.selectionStart());
             b.isValid() && b.position() <= c.selectionEnd(); b = b.next()) {
            if (QTextList* list = b.textList())
                list->remove(b);
            QTextCursor bc(b);
            QTextBlockFormat bf = b.blockFormat();
            bf.setIndent(0);
            bc.setBlockFormat(bf);
        }
    }
    c.endEditBlock();
}

int RichEdit::paraFirstIndent() const
{
    const QTextBlockFormat f = textCursor().blockFormat();
    // Qt keeps indents in pixels at 96 dpi; 1 px = 15 twips.
    const int firstTw = qRound((f.leftMargin() + f.textIndent()) * 15.0);
    return firstTw / 20;
}

void RichEdit::setParaFirstIndent(int points)
{
    QTextCursor c = textCursor();
    c.beginEditBlock();
    const int offset = paraOffset();
    for (QTextBlock b = document()->findBlock(c.selectionStart());
         b.isValid() && b.position() <= c.selectionEnd(); b = b.next()) {
        QTextCursor bc(b);
        QTextBlockFormat bf = b.blockFormat();
        bf.setLeftMargin((points + offset) * 20 / 15.0);
        bf.setTextIndent(-offset * 20 / 15.0);
        bc.setBlockFormat(bf);
    }
    c.endEditBlock();
}

int RichEdit::paraOffset() const
{
    const QTextBlockFormat f = textCursor().blockFormat();
    return qRound(-f.textIndent() * 15.0) / 20;
}

void RichEdit::setParaOffset(int points)
{
    QTextCursor c = textCursor();
    c.beginEditBlock();
    const int first = paraFirstIndent();
    for (QTextBlock b = document()->findBlock(c.selectionStart());
         b.isValid() && b.position() <= c.selectionEnd(); b = b.next()) {
        QTextCursor bc(b);
        QTextBlockFormat bf = b.blockFormat();
        bf.setLeftMargin((first + points) * 20 / 15.0);
        bf.setTextIndent(-points * 20 / 15.0);
        bc.setBlockFormat(bf);
    }
    c.endEditBlock();
}

void RichEdit::resetToPlainFormatting()
{
    QTextCursor c(document());
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (QTextList* list = b.textList())
            list->remove(b);
    }
    QTextBlockFormat bf;
    bf.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    c.setBlockFormat(bf);
    QTextCharFormat cf;
    cf.setFontFamilies({QStringLiteral("Arial")});
    cf.setFontPointSize(12);
    cf.setForeground(QColor(Qt::black));
    c.setCharFormat(cf);
    c.endEditBlock();
    setCaret(0);
}

int RichEdit::mapCharacters(QChar (*map)(QChar))
{
    const QString text = document()->toPlainText();
    int changed = 0;
    QTextCursor c(document());
    bool open = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar to = map(text.at(i));
        if (to == text.at(i))
            continue;
        if (!open) {
            c.beginEditBlock();
            open = true;
        }
        c.setPosition(i);
        c.setPosition(i + 1, QTextCursor::KeepAnchor);
        c.insertText(QString(to));
        ++changed;
    }
    if (open)
        c.endEditBlock();
    return changed;
}

int RichEdit::findText(const QString& text, int start, int length, bool wholeWord, bool matchCase) const
{
    QTextDocument::FindFlags flags;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    const QTextCursor found = document()->find(text, start, flags);
    if (found.isNull())
        return -1;
    if (found.selectionEnd() > start + length)
        return -1;
    return found.selectionStart();
}

bool RichEdit::isReserved(QKeyEvent* e) const
{
    const QKeySequence seq(e->keyCombination());
    for (const QKeySequence& k : m_reserved) {
        if (k.matches(seq) == QKeySequence::ExactMatch)
            return true;
    }
    return false;
}

bool RichEdit::event(QEvent* e)
{
    // Leave reserved keys to the window's shortcuts instead of claiming them as editing keys.
    if (e->type() == QEvent::ShortcutOverride && isReserved(static_cast<QKeyEvent*>(e))) {
        e->ignore();
        return true;
    }
    return QTextEdit::event(e);
}

void RichEdit::keyPressEvent(QKeyEvent* e)
{
    // A reserved key that reaches us belongs to a disabled command: swallow it.
    if (isReserved(e)) {
        e->accept();
        return;
    }
    QTextEdit::keyPressEvent(e);
}

} // namespace brimlox
