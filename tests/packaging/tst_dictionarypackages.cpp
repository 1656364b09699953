// Every dictionary the spell-checking menu offers reaches the user: a clone gets it from
// install-deps.sh, an installation from the Debian package's dependencies. A dictionary that
// only the developer's machine had installed by hand would leave its menu item disabled
// everywhere else.
#include "brimlox/dictionaries.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The package names in the PACKAGES="..." list of install-deps.sh.
QStringList installDepsPackages(QString* error) {
    QFile f(QStringLiteral(BRIMLOX_SOURCE_ROOT "/scripts/install-deps.sh"));
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return {};
    }
    const QString script = QString::fromUtf8(f.readAll());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^PACKAGES=\"([^\"]*)\""), QRegularExpression::MultilineOption)
            .match(script);
    if (!m.hasMatch()) {
        *error = QStringLiteral("no PACKAGES=\"...\" list");
        return {};
    }
    return m.captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// "a, b (>= 1), c | d" -> a, b, c, d: every package a relation field names.
QStringList relationPackages(const QString& field) {
    QStringList names;
    const QStringList alternatives = field.split(QRegularExpression(QStringLiteral("[,|]")), Qt::SkipEmptyParts);
    for (const QString& a : alternatives) {
        const QString name = a.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace

class TestDictionaryPackages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void installDepsInstallsEveryDictionary();
    void debPackageAsksForEveryDictionary();

private:
    QStringList m_dictionaryPackages;
};

void TestDictionaryPackages::initTestCase() {
    for (const brimlox::DictionaryInfo& d : brimlox::dictionaries::known())
        m_dictionaryPackages << d.package;
    // Slovak, Czech, Hungarian and English at least: an empty list would prove nothing.
    QVERIFY2(m_dictionaryPackages.size() >= 4, qPrintable(m_dictionaryPackages.join(u' ')));
}

void TestDictionaryPackages::installDepsInstallsEveryDictionary() {
    QString error;
    const QStringList packages = installDepsPackages(&error);
    QVERIFY2(!packages.isEmpty(), qPrintable(error));
    QVERIFY2(packages.contains(QStringLiteral("cmake")), qPrintable(packages.join(u' ')));
    for (const QString& p : std::as_const(m_dictionaryPackages))
        QVERIFY2(packages.contains(p), qPrintable(p + QStringLiteral(" is not installed by install-deps.sh")));
}

void TestDictionaryPackages::debPackageAsksForEveryDictionary() {
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty())
        QSKIP("dpkg-deb is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The package exactly as `cpack -G DEB` makes it from this build, into a folder of our own.
    QProcess cpack;
    cpack.setWorkingDirectory(QStringLiteral(BRIMLOX_BINARY_ROOT));
    cpack.setProcessChannelMode(QProcess::MergedChannels);
    cpack.start(QStringLiteral(BRIMLOX_CPACK),
                {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), dir.path(),
                 QStringLiteral("--config"), QStringLiteral(BRIMLOX_BINARY_ROOT "/CPackConfig.cmake")});
    QVERIFY(cpack.waitForFinished(240000));
    QVERIFY2(cpack.exitStatus() == QProcess::NormalExit && cpack.exitCode() == 0,
             cpack.readAll().constData());
    const QStringList debs = QDir(dir.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);

    QProcess fields;
    fields.start(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), dir.filePath(debs.first()),
                                              QStringLiteral("Depends"), QStringLiteral("Recommends")});
    QVERIFY(fields.waitForFinished(60000));
    QCOMPARE(fields.exitCode(), 0);
    // "Depends: ...\nRecommends: ..." (a long field may go on in lines that begin with a blank).
    const QString control = QString::fromUtf8(fields.readAllStandardOutput()).replace(QStringLiteral("\n "), QStringLiteral(" "));
    QStringList asked;
    for (const QString& line : control.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        asked << relationPackages(line.section(QLatin1Char(':'), 1));
    QVERIFY2(asked.contains(QStringLiteral("libnuspell5")), qPrintable(control));
    for (const QString& p : std::as_const(m_dictionaryPackages))
        QVERIFY2(asked.contains(p), qPrintable(p + QStringLiteral(" is neither a dependency nor a recommendation:\n") + control));
}

QTEST_MAIN(TestDictionaryPackages)
#include "tst_dictionarypackages.moc"
