#include "saveerror.h"

namespace brimlox::saveerror {

namespace {

const QString kCannotCreate = QStringLiteral("Cannot create file ");
const QString kFailedStream = QStringLiteral("Failed to Save Stream");

// The part of message after "<head>. ": the reason.
QString after(const QString& message, const QString& head) {
    if (!message.startsWith(head))
        return {};
    const QString rest = message.mid(head.size());
    return rest.startsWith(QLatin1String(". ")) ? rest.mid(2).trimmed() : rest.trimmed();
}

} // namespace

QString reason(const QString& writerMessage, const QString& path) {
    if (writerMessage.startsWith(kFailedStream))
        return after(writerMessage, kFailedStream);
    if (!writerMessage.startsWith(kCannotCreate))
        return {};
    // The path is written as given; a name may hold ". " itself, so it is cut off whole.
    const QString named = kCannotCreate + path;
    if (writerMessage.startsWith(named))
        return after(writerMessage, named);
    // A path spelled otherwise (made absolute, a link followed): the reason is the last sentence.
    const qsizetype dot = writerMessage.lastIndexOf(QLatin1String(". "));
    return dot < 0 ? QString() : writerMessage.mid(dot + 2).trimmed();
}

QString windowText(const QString& writerMessage, const QString& path) {
    const QString text = QStringLiteral("Disk nie je pripravený na zápis, súbor nebol uložený!");
    const QString why = reason(writerMessage, path);
    return why.isEmpty() ? text : text + QStringLiteral("\n\r") + why;
}

QString commandLineText(const QString& writerMessage, const QString& path) {
    const QString why = reason(writerMessage, path);
    QString text;
    if (writerMessage.startsWith(kCannotCreate))
        text = QStringLiteral("Nemožno vytvoriť súbor %1.").arg(path);
    else if (writerMessage.startsWith(kFailedStream))
        text = QStringLiteral("Nepodarilo sa uložiť údaje.");
    else
        return writerMessage;
    return why.isEmpty() ? text : text + QLatin1Char(' ') + why;
}

} // namespace brimlox::saveerror
