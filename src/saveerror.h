#pragma once
// What a failed write tells the user. The file writer answers "Cannot create file <path>.
// <reason>" or "Failed to Save Stream. <reason>", the reason being the system's own words
// (permission denied, no space left, ...): the window shows its fixed text with that reason
// on a second line, the command line says the whole in Slovak.

#include <QString>

namespace brimlox::saveerror {

// The system's reason in a writer's message for path; "" when the message names none.
QString reason(const QString& writerMessage, const QString& path);

// The window's message: the fixed text, then the reason on a line of its own ("\n\r", as
// the message boxes break lines) when there is one.
QString windowText(const QString& writerMessage, const QString& path);

// The message for the command line: "Nemožno vytvoriť súbor <path>. <reason>" or
// "Nepodarilo sa uložiť údaje. <reason>"; any other message is passed on as it is.
QString commandLineText(const QString& writerMessage, const QString& path);

} // namespace brimlox::saveerror
