#include "brimlox/textdocument.h"

#include "brimlox/keptcontent.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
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

TextDocument* TextDocument::copyOf(const QTextDocument* source, QObject* parent) {
    auto* doc = new TextDocument(parent);
    QTextDocument* src = const_cast<QTextDocument*>(source);
    if (source->isEmpty()) {
        const QTextCursor from(src);
        QTextCursor(doc).setBlockFormat(from.blockFormat());
        QTextCursor(doc).setBlockCharFormat(from.blockCharFormat());
    } else {
        QTextCursor(doc).insertFragment(QTextDocumentFragment(source));
    }
    doc->rootFrame()->setFrameFormat(source->rootFrame()->frameFormat());
    doc->setMetaInformation(DocumentTitle, source->metaInformation(DocumentTitle));
    doc->setMetaInformation(DocumentUrl, source->metaInformation(DocumentUrl));
    doc->setPageSize(source->pageSize());
    doc->setIndentWidth(source->indentWidth());
    doc->setDefaultTextOption(source->defaultTextOption());
    doc->setDefaultFont(source->defaultFont());
    doc->setDefaultStyleSheet(source->defaultStyleSheet());
    doc->setResourceProvider(source->resourceProvider());
    // Pictures and kept items live in the resources: those the copy's text names go along.
    const auto take = [doc, source](int type, const QString& name) {
        const QUrl url(name);
        if (!name.isEmpty() && !doc->resource(type, url).isValid()) {
            const QVariant value = source->resource(type, url);
            if (value.isValid())
                doc->addResource(type, url, value);
        }
    };
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat())
                take(ImageResource, f.toImageFormat().name());
            take(UserResource, f.stringProperty(kept::FieldProperty));
            if (kept::isKept(f)) {
                take(UserResource, f.stringProperty(kept::RawProperty));
                take(ImageResource, f.stringProperty(kept::ImageProperty));
            }
        }
    }
    return doc;
}

} // namespace brimlox
