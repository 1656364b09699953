/*
 * Turns a read-only document into RTF bytes, with no writer instance needed.
 */
#pragma once
#include <QByteArray>

class QTextDocument;

namespace brimlox {

class RtfWriter {
public:
    static QByteArray write(const QTextDocument* doc);
};

} // namespace brimlox
