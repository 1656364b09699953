/*
 * Builds against the reader's header and runs one test that passes unconditionally.
 */
#include "brimlox/rtfreader.h"

#include <QtTest>
#include <QTextDocument>

class TestRtfReader : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(true); }
};

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
