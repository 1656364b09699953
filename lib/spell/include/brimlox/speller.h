#pragma once
// One loaded spelling dictionary: whether a word is spelt right, and suggestions for one
// that is not. Loading takes most of a second, so the program loads each dictionary once,
// in the background, and shares it (loadShared). A loaded speller is immutable and may be
// asked from any thread.
//
// The engine is nuspell, except for Hungarian: nuspell lacks hunspell's Hungarian compounding
// rules (the syllable rule of COMPOUNDSYLLABLE and the hyphenated compounds), so it rejects
// valid words such as "alapértelmezésben" or "e-mail-cím" that the dictionary was written
// for; Hungarian is checked with hunspell's own library.

#include <QFuture>
#include <QString>
#include <QStringList>
#include <memory>

namespace brimlox {

class Speller {
public:
    ~Speller();
    Speller(const Speller&) = delete;
    Speller& operator=(const Speller&) = delete;

    // Loads <code>.aff and <code>.dic beside it. Null with *error set when they cannot be read.
    static std::shared_ptr<const Speller> load(const QString& affPath, QString* error = nullptr);
    // The same dictionary loaded once per process on a worker thread; later calls share it.
    // The result is null when it could not be loaded.
    static QFuture<std::shared_ptr<const Speller>> loadShared(const QString& affPath);

    // The dictionary's code, its file name without extension ("sk_SK").
    QString code() const { return m_code; }
    // "hunspell" or "nuspell".
    QString engine() const;

    // A word as the text holds it: an initial capital or all capitals are accepted where
    // the dictionary has the word in lower case.
    bool isCorrect(QStringView word) const;

    // Up to max corrections, best first: the word with its missing diacritics restored
    // (text typed without them is the commonest slip in these languages), then the
    // dictionary's own suggestions.
    QStringList suggestions(const QString& word, int max = 5) const;

private:
    Speller();
    QStringList withDiacritics(const QString& word, int max) const;

    struct Data;
    std::unique_ptr<Data> d;
    QString m_code;
};

} // namespace brimlox
