// The editor control's side of kept items and links: copying them within the document and
// opening links with Ctrl+click.

#include "brimlox/keptcontent.h"
#include "brimlox/richedit.h"

#include <QHash>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>

namespace brimlox {

namespace {

// What a copy offers: the editor's usual formats (taken lazily from Qt's own), and for a
// paste into the same document the selection itself with the resources its items name.
class KeptMimeData : public QMimeData {
    Q_OBJECT
public:
    KeptMimeData(QMimeData* standard, const QTextCursor& selection)
        : m_standard(standard), m_fragment(selection), m_source(selection.document()) {
        m_standard->setParent(this);
        collectResources(selection);
    }

    QStringList formats() const override { return m_standard->formats(); }
    bool hasFormat(const QString& mimeType) const override { return m_standard->hasFormat(mimeType); }

    const QTextDocument* source() const { return m_source; }
    const QTextDocumentFragment& fragment() const { return m_fragment; }
    const QHash<QUrl, std::pair<int, QVariant>>& resources() const { return m_resources; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        return m_standard->data(mimeType);
    }

private:
    void collectResources(const QTextCursor& selection) {
        const QTextDocument* doc = selection.document();
        const int start = selection.selectionStart(), end = selection.selectionEnd();
        for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() <= end; b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                if (frag.position() + frag.length() <= start || frag.position() >= end)
                    continue;
                const QTextCharFormat f = frag.charFormat();
                for (const int property : {kept::FieldProperty, kept::InnerFieldProperty}) {
                    if (!f.hasProperty(property))
                        continue;
                    const QUrl field(f.stringProperty(property));
                    m_resources.insert(field, {QTextDocument::UserResource,
                                               doc->resource(QTextDocument::UserResource, field)});
                }
                if (!kept::isKept(f))
                    continue;
                const QUrl raw(f.stringProperty(kept::RawProperty));
                m_resources.insert(
                    raw, {QTextDocument::UserResource, doc->resource(QTextDocument::UserResource, raw)});
                if (f.hasProperty(kept::ImageProperty)) {
                    const QUrl image(f.stringProperty(kept::ImageProperty));
                    m_resources.insert(image, {QTextDocument::UserResource,
                                               doc->resource(QTextDocument::UserResource, image)});
                }
            }
        }
    }

    QMimeData* m_standard;
    QTextDocumentFragment m_fragment;
    QPointer<const QTextDocument> m_source;
    QHash<QUrl, std::pair<int, QVariant>> m_resources;
};

} // namespace

QMimeData* RichEdit::createMimeDataFromSelection() const {
    return new KeptMimeData(QTextEdit::createMimeDataFromSelection(), textCursor());
}

void RichEdit::insertFromMimeData(const QMimeData* source) {
    // Plain text holds no formatting: what is pasted or dropped there comes in as its text.
    if (m_plainText) {
        insertPlainTextFrom(source);
        return;
    }
    const auto* kept = qobject_cast<const KeptMimeData*>(source);
    if (!kept || kept->source() != document()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    // The resources are put back in case the document let go of them since the copy.
    for (auto it = kept->resources().constBegin(); it != kept->resources().constEnd(); ++it) {
        if (it.value().second.isValid())
            document()->addResource(it.value().first, it.key(), it.value().second);
    }
    QTextCursor c = textCursor();
    c.insertFragment(kept->fragment());
    setTextCursor(c);
    ensureCursorVisible();
}

void RichEdit::mouseReleaseEvent(QMouseEvent* e) {
    const bool open = e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier);
    const QString target = open ? anchorAt(e->position().toPoint()) : QString();
    QTextEdit::mouseReleaseEvent(e);
    if (target.isEmpty())
        return;
    const QUrl url = kept::linkUrl(target);
    if (url.isValid())
        emit linkActivated(url);
}

} // namespace brimlox

#include "richedit_kept.moc"
