#include "brimlox/documentio.h"

#include "brimlox/filename.h"
#include "brimlox/filewriter.h"
#include "brimlox/paraformat.h"
#include "brimlox/plaintext.h"
#include "brimlox/rtfreader.h"
#include "brimlox/rtfwriter.h"
#include "brimlox/textdocument.h"

#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include "brimlox/keptcontent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brimlox::documentio {

namespace {

// Loading is not an edit the user could take back, and recording it would cost time and memory.
class UndoSuspender {
public:
    explicit UndoSuspender(QTextDocument* doc) : m_doc(doc), m_was(doc->isUndoRedoEnabled()) {
        m_doc->setUndoRedoEnabled(false);
    }
    ~UndoSuspender() {
        m_doc->setUndoRedoEnabled(m_was);
        m_doc->clearUndoRedoStacks();
        m_doc->setModified(false);
    }

private:
    QTextDocument* m_doc;
    bool m_was;
};

} // namespace

QString loadFile(const QString& path, bool plainText, QTextDocument* doc, bool forDisplay) {
    UndoSuspender undo(doc);
    doc->clear();
    plaintext::forget(doc);
    kept::forgetDocumentGroups(doc);
    // By the name's bytes: names that are not UTF-8 are opened too. Only regular files: a
    // folder cannot be read, and a device or a pipe may never end (nor is it opened at all).
    const QByteArray name = filename::toBytes(path);
    struct stat st;
    int fd = -1;
    if (::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode))
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // Checked again on what was opened: the name may have been replaced meanwhile.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return QStringLiteral("Cannot open file %1").arg(filename::shown(path));
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QStringLiteral("Cannot open file %1").arg(filename::shown(path));
    }
    // Far beyond any document the editor can hold: refuse instead of exhausting memory.
    if (f.size() > MaxDocumentBytes)
        return QStringLiteral("Failed to Load Stream");
    const QByteArray bytes = f.readAll();
    if (f.error() != QFile::NoError) {
        doc->clear();
        return QStringLiteral("Failed to Load Stream");
    }
    if (!plainText && RtfReader::looksLikeRtf(bytes)) {
        const QString err = RtfReader::read(bytes, doc);
        if (err.isEmpty()) {
            paraformat::refreshDisplay(doc);
            return {};
        }
        doc->clear();
    }
    const QString err = plaintext::read(bytes, doc, forDisplay && plainText);
    if (!err.isEmpty()) {
        doc->clear();
        plaintext::forget(doc);
    }
    return err;
}

QByteArray serialize(bool plainText, const QTextDocument* doc) {
    return plainText ? plaintext::write(doc) : RtfWriter::write(doc);
}

QString writeFileSafely(const QString& path, const QByteArray& bytes) {
    return FileWriter::write(path, bytes);
}

QString saveFile(const QString& path, bool plainText, const QTextDocument* doc) {
    return writeFileSafely(path, serialize(plainText, doc));
}

bool isRtfPath(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0;
}

QString convert(const QString& in, const QString& out) {
    TextDocument doc;
    const QString err = loadFile(in, !isRtfPath(in), &doc);
    if (!err.isEmpty())
        return err;
    return saveFile(out, !isRtfPath(out), &doc);
}

} // namespace brimlox::documentio
