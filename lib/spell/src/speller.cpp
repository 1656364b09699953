#include "brimlox/speller.h"

#include <QFileInfo>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <nuspell/dictionary.hxx>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace brimlox {

struct Speller::Data {
    nuspell::Dictionary dict;
};

namespace {

// Letters people leave without their diacritics, per language. Restoring them is tried
// before the dictionary's suggestions, which change only one or two letters and so miss
// "pocitac" -> "počítač".
struct Variants {
    char16_t base;
    const char16_t* accented;
};

const Variants kSlovak[] = {{u'a', u"áä"}, {u'c', u"č"}, {u'd', u"ď"},  {u'e', u"é"}, {u'i', u"í"},
                            {u'l', u"ľĺ"}, {u'n', u"ň"}, {u'o', u"óô"}, {u'r', u"ŕ"}, {u's', u"š"},
                            {u't', u"ť"},  {u'u', u"ú"}, {u'y', u"ý"},  {u'z', u"ž"}};
const Variants kCzech[] = {{u'a', u"á"},  {u'c', u"č"}, {u'd', u"ď"}, {u'e', u"éě"}, {u'i', u"í"},
                           {u'n', u"ň"},  {u'o', u"ó"}, {u'r', u"ř"}, {u's', u"š"},  {u't', u"ť"},
                           {u'u', u"úů"}, {u'y', u"ý"}, {u'z', u"ž"}};
const Variants kHungarian[] = {{u'a', u"á"}, {u'e', u"é"}, {u'i', u"í"}, {u'o', u"óöő"}, {u'u', u"úüű"}};

// More combinations than this are not tried: a long word with many plain vowels would take
// seconds, and such a word is rarely one the dictionary holds with all of them changed.
constexpr int MaxCombinations = 4096;

// Beyond this length a word gets no suggestions: the dictionary's search grows steeply with
// length and a right click must answer at once.
constexpr int MaxSuggestLength = 48;

template <size_t N> QList<QString> variantTable(const Variants (&table)[N], QChar c) {
    const bool upper = c.isUpper();
    const char16_t lower = c.toLower().unicode();
    for (const Variants& v : table) {
        if (v.base != lower)
            continue;
        QList<QString> out;
        for (const char16_t* p = v.accented; *p; ++p)
            out.append(upper ? QString(QChar(*p)).toUpper() : QString(QChar(*p)));
        return out;
    }
    return {};
}

QList<QString> variantsOf(const QString& code, QChar c) {
    if (code.startsWith(QLatin1String("sk")))
        return variantTable(kSlovak, c);
    if (code.startsWith(QLatin1String("cs")))
        return variantTable(kCzech, c);
    if (code.startsWith(QLatin1String("hu")))
        return variantTable(kHungarian, c);
    return {};
}

} // namespace

Speller::Speller() : d(std::make_unique<Data>()) {}
Speller::~Speller() = default;

std::shared_ptr<const Speller> Speller::load(const QString& affPath, QString* error) {
    std::shared_ptr<Speller> s(new Speller);
    try {
        s->d->dict.load_aff_dic(std::filesystem::path(affPath.toStdString()));
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return nullptr;
    }
    s->m_code = QFileInfo(affPath).completeBaseName();
    return s;
}

QFuture<std::shared_ptr<const Speller>> Speller::loadShared(const QString& affPath) {
    // Asked from the window's thread only; the loads themselves run on the pool.
    static QHash<QString, QFuture<std::shared_ptr<const Speller>>> loaded;
    auto it = loaded.find(affPath);
    if (it == loaded.end())
        it = loaded.insert(affPath, QtConcurrent::run([affPath] { return load(affPath); }));
    return *it;
}

bool Speller::isCorrect(QStringView word) const {
    if (word.isEmpty())
        return true;
    return d->dict.spell(word.toUtf8().toStdString());
}

QStringList Speller::withDiacritics(const QString& word, int max) const {
    QList<QList<QString>> choices;
    qint64 combinations = 1;
    for (const QChar c : word) {
        QList<QString> v = variantsOf(m_code, c);
        v.prepend(QString(c));
        combinations *= v.size();
        if (combinations > MaxCombinations)
            return {};
        choices.append(v);
    }
    if (combinations == 1)
        return {};
    struct Found {
        int changes;
        QString word;
    };
    std::vector<Found> found;
    std::vector<int> pick(word.size(), 0);
    for (qint64 n = 1; n < combinations; ++n) {
        // Next combination, counting in mixed radix.
        for (int i = word.size() - 1; i >= 0; --i) {
            if (++pick[i] < choices[i].size())
                break;
            pick[i] = 0;
        }
        QString candidate;
        int changes = 0;
        for (int i = 0; i < word.size(); ++i) {
            candidate += choices[i][pick[i]];
            changes += pick[i] != 0;
        }
        if (isCorrect(candidate))
            found.push_back({changes, candidate});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.changes < b.changes; });
    QStringList out;
    for (const Found& f : found) {
        if (out.size() >= max)
            break;
        out.append(f.word);
    }
    return out;
}

QStringList Speller::suggestions(const QString& word, int max) const {
    if (word.isEmpty() || word.size() > MaxSuggestLength || max <= 0)
        return {};
    QStringList out = withDiacritics(word, max);
    if (out.size() < max) {
        std::vector<std::string> more;
        d->dict.suggest(word.toUtf8().toStdString(), more);
        for (const std::string& s : more) {
            const QString q = QString::fromStdString(s);
            if (q != word && !out.contains(q))
                out.append(q);
            if (out.size() >= max)
                break;
        }
    }
    return out;
}

} // namespace brimlox
