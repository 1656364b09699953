#include "brimlox/textdocument.h"

#include "brimlox/keptcontent.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextList>
#include <private/qtextdocument_p.h>
#include <private/qtextobject_p.h>

#include <algorithm>

namespace brimlox {

namespace {

// A QTextList whose membership changes cost a binary search and a move of the paragraph
// handles after the place, not a pass over all its paragraphs. Its paragraphs are kept
// sorted by position in Qt's own list of them, so count(), item() and the numbers Qt
// draws stay as Qt computes them.
class LongList : public QTextList {
public:
    explicit LongList(QTextDocument* doc) : QTextList(doc) {}

protected:
    void blockInserted(const QTextBlock& block) override {
        QList<QTextBlock>& blocks = members();
        // Paragraphs mostly join at the end (reading, typing a new item, undo from the front).
        const auto at = blocks.isEmpty() || blocks.last() < block
                            ? blocks.end()
                            : std::lower_bound(blocks.begin(), blocks.end(), block);
        blocks.insert(at, block);
        markFrom(block);
    }

    void blockRemoved(const QTextBlock& block) override {
        QList<QTextBlock>& blocks = members();
        const auto at = std::lower_bound(blocks.begin(), blocks.end(), block);
        if (at != blocks.end() && *at == block)
            blocks.erase(at);
        else
            blocks.removeAll(block); // positions in flux: find it by identity
        markFrom(block);
        if (blocks.isEmpty())
            QTextDocumentPrivate::get(document())->deleteObject(this);
    }

private:
    QList<QTextBlock>& members() { return static_cast<QTextBlockGroupPrivate*>(d_ptr.data())->blocks; }

    // The numbers from block to the list's last paragraph may have moved: Qt redraws them.
    void markFrom(const QTextBlock& block) {
        if (!block.isValid())
            return;
        const int from = block.position();
        int to = from + block.length();
        const QList<QTextBlock>& blocks = members();
        if (!blocks.isEmpty())
            to = std::max(to, blocks.last().position() + blocks.last().length());
        QTextDocumentPrivate::get(document())->documentChange(from, to - from);
    }
};

} // namespace

TextDocument::TextDocument(QObject* parent) : QTextDocument(parent) {}

QTextObject* TextDocument::createObject(const QTextFormat& format) {
    if (format.isListFormat())
        return new LongList(this);
    return QTextDocument::createObject(format);
}

namespace {

// Copies a document's text into an empty TextDocument piece by piece, as Qt's own copy does,
// but in one pass and straight into the TextDocument. Qt's copy (QTextDocumentFragment) goes
// through a plain QTextDocument of its own first, where a numbered list of n paragraphs costs
// n * n (15 s for 19 000 items). Every list, table and frame of the source becomes one object
// of the copy, so a list's numbers run on through the whole copy as they do in the source.
class Copier {
public:
    Copier(const QTextDocument* source, TextDocument* copy)
        : m_source(source), m_from(QTextDocumentPrivate::get(source)), m_to(QTextDocumentPrivate::get(copy)),
          m_copy(copy) {}

    void run() {
        const QTextBlock first = m_source->begin();
        // The copy's first paragraph exists already: it takes the source's formats, also when
        // it is empty (an empty numbered first item still counts as number 1).
        m_to->setBlockFormat(m_to->blocksBegin(), m_to->blocksBegin(),
                             converted(first.blockFormat()).toBlockFormat());
        // Position -1 stands for the first paragraph's own character format.
        m_to->setCharFormat(-1, 1, converted(first.charFormat()).toCharFormat());
        int pos = 0;
        for (QTextBlock block = first; block.isValid();) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat format = fragment.charFormat();
                m_to->insert(pos, fragment.text(), indexOf(format));
                pos += fragment.length();
                takeResources(format);
            }
            const QTextBlock next = block.next();
            if (!next.isValid())
                break;
            // The character that ends a paragraph also opens or closes tables and frames (a
            // table cell's start carries the table in its format).
            const QChar separator = m_source->characterAt(next.position() - 1);
            m_to->insertBlock(separator, pos, indexOf(next.blockFormat()), indexOf(next.charFormat()));
            ++pos;
            if (next.userState() != -1)
                m_copy->findBlock(pos).setUserState(next.userState());
            block = next;
        }
        if (first.userState() != -1)
            m_copy->begin().setUserState(first.userState());
    }

private:
    // format with its list, table or frame replaced by the copy's own one.
    QTextFormat converted(QTextFormat format) {
        const int object = format.objectIndex();
        if (object != -1) {
            auto it = m_objects.constFind(object);
            if (it == m_objects.cend())
                it = m_objects.insert(object, m_to->formatCollection()->createObjectIndex(
                                                  m_from->formatCollection()->objectFormat(object)));
            format.setObjectIndex(*it);
        }
        return format;
    }

    int indexOf(const QTextFormat& format) {
        return m_to->formatCollection()->indexForFormat(converted(format));
    }

    // Pictures and kept items live in the resources: those the text names go along.
    void takeResources(const QTextCharFormat& f) {
        if (f.isImageFormat())
            take(QTextDocument::ImageResource, f.toImageFormat().name());
        take(QTextDocument::UserResource, f.stringProperty(kept::FieldProperty));
        take(QTextDocument::UserResource, f.stringProperty(kept::InnerFieldProperty));
        if (kept::isKept(f)) {
            take(QTextDocument::UserResource, f.stringProperty(kept::RawProperty));
            take(QTextDocument::UserResource, f.stringProperty(kept::ImageProperty));
        }
    }

    void take(int type, const QString& name) {
        if (name.isEmpty())
            return;
        const QUrl url(name);
        if (!m_copy->resource(type, url).isValid()) {
            const QVariant value = m_source->resource(type, url);
            if (value.isValid())
                m_copy->addResource(type, url, value);
        }
    }

    const QTextDocument* m_source;
    const QTextDocumentPrivate* m_from;
    QTextDocumentPrivate* m_to;
    TextDocument* m_copy;
    QHash<int, int> m_objects; // the source's object index -> the copy's
};

} // namespace

TextDocument* TextDocument::copyOf(const QTextDocument* source, QObject* parent) {
    auto* doc = new TextDocument(parent);
    doc->setUndoRedoEnabled(false); // nothing to take back in a fresh copy
    doc->setDefaultFont(source->defaultFont());
    doc->setDefaultStyleSheet(source->defaultStyleSheet());
    doc->setResourceProvider(source->resourceProvider());
    QTextDocumentPrivate::get(doc)->mergeCachedResources(QTextDocumentPrivate::get(source));
    QTextCursor(doc).beginEditBlock();
    Copier(source, doc).run();
    QTextCursor(doc).endEditBlock();
    doc->setUndoRedoEnabled(true);
    doc->rootFrame()->setFrameFormat(source->rootFrame()->frameFormat());
    doc->setMetaInformation(DocumentTitle, source->metaInformation(DocumentTitle));
    doc->setMetaInformation(DocumentUrl, source->metaInformation(DocumentUrl));
    doc->setPageSize(source->pageSize());
    doc->setIndentWidth(source->indentWidth());
    doc->setDefaultTextOption(source->defaultTextOption());
    return doc;
}

} // namespace brimlox
