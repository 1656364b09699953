#include "brimlox/speller.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <hunspell/hunspell.hxx>
#include <nuspell/dictionary.hxx>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace brimlox {

struct Speller::Data {
    nuspell::Dictionary dict;
    // Hungarian: hunspell. Its objects keep state while they work, so each is used under its
    // lock; suggestions (slow) have an object of their own, made on first use, so a pop-up's
    // suggestions never hold up checking on the window's thread.
    std::string aff, dic;
    std::unique_ptr<Hunspell> checker;
    std::mutex checkerLock;
    std::unique_ptr<Hunspell> suggester;
    std::mutex suggesterLock;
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

// The restoration tries the words with one letter changed, then two, and so on, up to this
// many changes and this many dictionary look-ups in all (a fraction of a second): a long word
// typed without any diacritics ("najpouzivanejsich", 2^12 combinations and more) is found
// among its few-change variants long before all combinations could be tried.
constexpr int MaxChanges = 8;
constexpr int MaxLookups = 20000;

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

namespace {

bool readable(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly);
}

} // namespace

std::shared_ptr<const Speller> Speller::load(const QString& affPath, QString* error) {
    std::shared_ptr<Speller> s(new Speller);
    const QString code = QFileInfo(affPath).completeBaseName();
    if (code.startsWith(QLatin1String("hu"))) {
        const QString dicPath = affPath.chopped(4) + QStringLiteral(".dic");
        if (!affPath.endsWith(QLatin1String(".aff")) || !readable(affPath) || !readable(dicPath)) {
            if (error)
                *error = QStringLiteral("Cannot read %1 or its .dic file").arg(affPath);
            return nullptr;
        }
        s->d->aff = QFile::encodeName(affPath).toStdString();
        s->d->dic = QFile::encodeName(dicPath).toStdString();
        s->d->checker = std::make_unique<Hunspell>(s->d->aff.c_str(), s->d->dic.c_str());
        // Words are passed as UTF-8; a dictionary in another encoding goes to nuspell.
        if (s->d->checker->get_dict_encoding() == "UTF-8") {
            s->m_code = code;
            return s;
        }
        s->d->checker.reset();
    }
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

QString Speller::engine() const {
    return d->checker ? QStringLiteral("hunspell") : QStringLiteral("nuspell");
}

bool Speller::isCorrect(QStringView word) const {
    if (word.isEmpty())
        return true;
    const std::string w = word.toUtf8().toStdString();
    if (d->checker) {
        const std::lock_guard<std::mutex> lock(d->checkerLock);
        return d->checker->spell(w);
    }
    return d->dict.spell(w);
}

QStringList Speller::withDiacritics(const QString& word, int max) const {
    struct Place {
        int index;
        QList<QString> variants;
    };
    std::vector<Place> places;
    for (int i = 0; i < word.size(); ++i) {
        QList<QString> v = variantsOf(m_code, word[i]);
        if (!v.isEmpty())
            places.push_back({i, v});
    }
    if (places.empty())
        return {};
    QStringList out;
    int lookups = 0;
    QString candidate = word;
    // Every way of changing exactly `left` more of the places from `from` on.
    std::function<void(size_t, int)> change = [&](size_t from, int left) {
        if (lookups >= MaxLookups)
            return;
        if (left == 0) {
            ++lookups;
            if (isCorrect(candidate) && !out.contains(candidate))
                out.append(candidate);
            return;
        }
        for (size_t p = from; p + left <= places.size() && lookups < MaxLookups; ++p) {
            const int i = places[p].index;
            const QChar original = candidate[i];
            for (const QString& v : places[p].variants) {
                candidate[i] = v[0];
                change(p + 1, left - 1);
            }
            candidate[i] = original;
        }
    };
    // Fewer changes first: the words found with as few changes are the likeliest.
    const int most = std::min<int>(int(places.size()), MaxChanges);
    for (int k = 1; k <= most && out.size() < max && lookups < MaxLookups; ++k)
        change(0, k);
    if (out.size() > max)
        out = out.mid(0, max);
    return out;
}

QStringList Speller::suggestions(const QString& word, int max) const {
    if (word.isEmpty() || word.size() > MaxSuggestLength || max <= 0)
        return {};
    QStringList out = withDiacritics(word, max);
    if (out.size() < max) {
        std::vector<std::string> more;
        if (d->checker) {
            const std::lock_guard<std::mutex> lock(d->suggesterLock);
            if (!d->suggester)
                d->suggester = std::make_unique<Hunspell>(d->aff.c_str(), d->dic.c_str());
            more = d->suggester->suggest(word.toUtf8().toStdString());
        } else {
            d->dict.suggest(word.toUtf8().toStdString(), more);
        }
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
