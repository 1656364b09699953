#include "brimlox/rtfreader.h"

#include "rtfparser.h"

#include "brimlox/keptcontent.h"

#include <QTextCursor>
#include <QTextDocument>

namespace brimlox {

bool RtfReader::looksLikeRtf(const QByteArray& bytes) {
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return QByteArrayView(bytes).sliced(i).startsWith("{\\rtf");
}

QString RtfReader::read(const QByteArray& bytes, QTextDocument* doc) {
    if (!looksLikeRtf(bytes))
        return QStringLiteral("Failed to Load Stream");
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false); // loading is not an edit the user can undo
    doc->clear();
    // The kept items' layout handler is installed by whoever lays the document out (the
    // editor control, the pages): asking for a layout here would make every insertion below
    // update it, many times slower on a large document.
    kept::forgetDocumentGroups(doc);
    {
        QTextCursor batch(doc);
        batch.beginEditBlock();
        rtf::Parser parser(doc);
        parser.run(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        batch.endEditBlock();
    }
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
    return {};
}

} // namespace brimlox
