#pragma once
// The words the user accepts, shared by every editor of the process: the user's own dictionary
// ("Pridať do slovníka"), one file per language in the user's data folder
// ($XDG_DATA_HOME/brimlox/words/<code>.txt, one word a line, as hunspell's personal
// dictionaries are, so other tools can share it), and the words ignored until the program
// ends ("Ignorovať všetky"), in every language. A change is announced at once, so every open
// view drops its marks on the word; the files are watched, so a word another window of the
// program (another process) or another tool adds counts here too.
//
// A word in lower case also covers its capitalised and all-capital forms ("skola" covers
// "Skola" and "SKOLA"); a capitalised one covers its all-capital form.

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

namespace brimlox {

class UserWords : public QObject {
    Q_OBJECT
public:
    // The one instance of the process (created on first use, on the window's thread).
    static UserWords* instance();

    // The file of the user's own words for a dictionary code ("sk_SK").
    static QString fileFor(const QString& code);

    // Adds word to the user's dictionary of code and stores it; false with *error set when
    // the file cannot be written (the word is still accepted for this run).
    bool add(const QString& code, const QString& word, QString* error = nullptr);
    // Accepts word in every language until the program ends.
    void ignore(const QString& word);

    // Whether word (as the dictionary is asked) is the user's own in code, or ignored.
    bool accepts(const QString& code, const QString& word) const;
    // The user's words of code, as stored.
    QStringList words(const QString& code) const;

    // Forgets what was read from the files and ignored (tests, after pointing the data
    // folder elsewhere).
    void reset();

    // Whether set covers word or one of the forms it may be written in.
    static bool covers(const QSet<QString>& set, const QString& word);

signals:
    void changed();

private:
    UserWords();
    const QSet<QString>& own(const QString& code) const;
    void watch(const QString& file) const;
    void reread();

    mutable QHash<QString, QSet<QString>> m_own; // per code, read from its file on first use
    QSet<QString> m_ignored;
    QHash<QString, QSet<QString>> m_unsaved; // per code: added, but the file could not take them
    mutable QFileSystemWatcher m_watcher;
};

} // namespace brimlox
