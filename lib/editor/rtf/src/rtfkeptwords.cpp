/*
 * Sorts kept control words by the part of the document they belong to, and keeps the bags in which
 * they wait to be written back. A word is looked up in a sorted table of full names, then among
 * families known by their first letters, and has no scope if neither claims it. A bag is plain
 * bytes, a run of words that each start with a backslash, so it needs no parsing before it is
 * written. Adding a word walks the bag and rebuilds it with the new setting in the old one's
 * place, asking the lookup whether a zero means the word can go. The tables are constant and all
 * changing state is in the caller's bag.
 */
#include "rtfkeptwords.h"

#include <algorithm>
#include <array>
#include <utility>

namespace brimlox::rtf {

namespace {

using Entry = std::pair<std::string_view, Scope>;
// Scope::Row and Scope::Cell have no short name because only the families below use them. An entry
// with Scope::None ends the search at the table, so no family can claim that word.
constexpr Scope D = Scope::Document, S = Scope::Section, P = Scope::Paragraph, C = Scope::Character;

// Words named one by one, sorted for binary search. Words the reader acts on are not here;
// those the writer writes of its own (\viewkind) are dropped. The properties of East Asian and right-to-left
// text (\af, \afs, \ab ...) and the switches between them (\loch, \hich, \dbch, \rtlch, \ltrch) are dropped
// as before: what they apply to depends on their order among the words the writer writes itself, which a bag
// cannot keep.
constexpr auto words = std::to_array<Entry>({
    {"ab", Scope::None},
    {"absh", P},
    {"abslock", P},
    {"absnoovrlp", P},
    {"absw", P},
    {"acaps", Scope::None},
    {"acf", Scope::None},
    {"adjustright", P},
    {"adn", Scope::None},
    {"aenddoc", D},
    {"aendnotes", D},
    {"aexpnd", Scope::None},
    {"af", Scope::None},
    {"afs", Scope::None},
    {"ai", Scope::None},
    {"alang", Scope::None},
    {"allowfieldendsel", D},
    {"allprot", D},
    {"alntblind", D},
    {"annotprot", D},
    {"aoutl", Scope::None},
    {"ascaps", Scope::None},
    {"ashad", Scope::None},
    {"asianbrkrule", D},
    {"aspalpha", P},
    {"aspnum", P},
    {"astrike", Scope::None},
    {"aul", Scope::None},
    {"auld", Scope::None},
    {"auldb", Scope::None},
    {"aulnone", Scope::None},
    {"aulw", Scope::None},
    {"aup", Scope::None},
    {"autofmtoverride", D},
    {"bdbfhdr", D},
    {"bdrrlswsix", D},
    {"binfsxn", S},
    {"binsxn", S},
    {"bookfold", D},
    {"bookfoldrev", D},
    {"bookfoldsheets", D},
    {"brdrart", D},
    {"brkfrm", D},
    {"brsp", P},
    {"cachedcolbal", D},
    {"caps", C},
    {"cbpat", P},
    {"cchs", C},
    {"cfpat", P},
    {"cgrid", C},
    {"charrsid", C},
    {"charscalex", C},
    {"chbrdr", C},
    {"chcfpat", C},
    {"chshdng", C},
    {"collapsed", P},
    {"colno", S},
    {"colsr", S},
    {"colw", S},
    {"contextualspace", P},
    {"cs", C},
    {"cts", D},
    {"cufi", P},
    {"culi", P},
    {"curi", P},
    {"cvmme", D},
    {"dbch", Scope::None},
    {"defformat", D},
    {"deflangfe", D},
    {"defshp", D},
    {"deleted", C},
    {"delrsid", C},
    {"dfrmtxtx", P},
    {"dfrmtxty", P},
    {"dntblnsbdb", D},
    {"doctemp", D},
    {"doctype", D},
    {"ds", S},
    {"dxfrtext", P},
    {"embo", C},
    {"enddoc", D},
    {"endnhere", S},
    {"endnotes", D},
    {"enforceprot", D},
    {"expnd", C},
    {"expndtw", C},
    {"expshrtn", D},
    {"faauto", P},
    {"facenter", P},
    {"fafixed", P},
    {"fahang", P},
    {"faroman", P},
    {"favar", P},
    {"fcs", Scope::None},
    {"felnbrelev", D},
    {"fet", D},
    {"fittext", C},
    {"forceupgrade", D},
    {"formdisp", D},
    {"formprot", D},
    {"formshade", D},
    {"fracwidth", D},
    {"fromhtml", D},
    {"fromtext", D},
    {"g", C},
    {"gcw", C},
    {"grfdocevents", D},
    {"gutterprl", D},
    {"guttersxn", S},
    {"hich", Scope::None},
    {"horzdoc", D},
    {"horzsect", S},
    {"htmautsp", D},
    {"hwelev", D},
    {"hyphpar", P},
    {"ignoremixedcontent", D},
    {"ilfomacatclnup", D},
    {"impr", C},
    {"indmirror", P},
    {"indrlsweleven", D},
    {"insrsid", C},
    {"jcompress", D},
    {"jexpand", D},
    {"jsksu", D},
    {"keep", P},
    {"keepn", P},
    {"kerning", C},
    {"krnprsnet", D},
    {"ksulang", D},
    {"level", P},
    {"lin", P},
    {"linkstyles", D},
    {"lisa", P},
    {"lisb", P},
    {"lnbrkrule", D},
    {"lnongrid", D},
    {"loch", Scope::None},
    {"ltrch", Scope::None},
    {"ltrdoc", D},
    {"ltrpar", P},
    {"ltrsect", S},
    {"makebackup", D},
    {"margmirsxn", S},
    {"msmcap", D},
    {"muser", D},
    {"newtblstyruls", D},
    {"noafcnsttbl", D},
    {"nobrkwrptbl", D},
    {"nocolbal", D},
    {"nocompatoptions", D},
    {"nocwrap", P},
    {"nocxsptable", D},
    {"noextrasprl", D},
    {"nofeaturethrottle", D},
    {"nogrowautofit", D},
    {"noindnmbrts", D},
    {"nojkernpunct", D},
    {"nolead", D},
    {"noline", P},
    {"nolnhtadjtbl", D},
    {"nooverflow", P},
    {"nosectexpand", C},
    {"nosnaplinegrid", P},
    {"nospaceforul", D},
    {"notabind", D},
    {"notbrkcnstfrctbl", D},
    {"notcvasp", D},
    {"notvatxbx", D},
    {"nouicompat", D},
    {"noultrlspc", D},
    {"nowidctlpar", P},
    {"nowrap", P},
    {"nowwrap", P},
    {"noxlattoyen", D},
    {"ogutter", D},
    {"oldas", D},
    {"oldlinewrap", D},
    {"otblrul", D},
    {"outl", C},
    {"outlinelevel", P},
    {"overlay", P},
    {"pararsid", P},
    {"prcolbl", D},
    {"psover", D},
    {"psz", D},
    {"qd", P},
    {"qk", P},
    {"qt", P},
    {"readonlyrecommended", D},
    {"readprot", D},
    {"relyonvml", D},
    {"remdttm", D},
    {"rempersonalinfo", D},
    {"revauth", C},
    {"revauthdel", C},
    {"revbar", D},
    {"revdttm", C},
    {"revdttmdel", C},
    {"revised", C},
    {"revisions", D},
    {"revprop", D},
    {"revprot", D},
    {"rin", P},
    {"rtlch", Scope::None},
    {"rtldoc", D},
    {"rtlgutter", D},
    {"rtlpar", P},
    {"rtlsect", S},
    {"s", P},
    {"saauto", P},
    {"saveinvalidxml", D},
    {"saveprevpict", D},
    {"sbauto", P},
    {"sbys", P},
    {"scaps", C},
    {"shad", C},
    {"shading", P},
    {"showplaceholdtext", D},
    {"showxmlerrors", D},
    {"snaptogridincell", D},
    {"specvanish", C},
    {"spltpgpar", D},
    {"splytwnine", D},
    {"stextflow", S},
    {"striked", C},
    {"strikedl", C},
    {"subdocument", P},
    {"subfontbysize", D},
    {"swpbdr", D},
    {"themelang", D},
    {"themelangcs", D},
    {"themelangfe", D},
    {"toplinepunct", D},
    {"trackformatting", D},
    {"trackmoves", D},
    {"transmf", D},
    {"truncatefontheight", D},
    {"truncex", D},
    {"tsd", D},
    {"twoonone", D},
    {"ulc", C},
    {"useltbaln", D},
    {"usenormstyforlist", D},
    {"usexform", D},
    {"utinl", D},
    {"validatexml", D},
    {"vertdoc", D},
    {"vertsect", S},
    {"viewbksp", D},
    {"viewkind", Scope::None},
    {"viewnobound", D},
    {"viewscale", D},
    {"viewzk", D},
    {"webhidden", C},
    {"widctlpar", P},
    {"widowctrl", D},
    {"wpjst", D},
    {"wpsp", D},
    {"wraparound", P},
    {"wrapdefault", P},
    {"wrapthrough", P},
    {"wraptight", P},
    {"wraptrsp", D},
    {"wrppunct", D},
    {"xform", D},
    {"yts", P},
});

// The binary search relies on this order: it could step past a misplaced entry, and the word would
// silently fall through to the families or to None. Names compare byte by byte, a shorter one
// before its extensions ("s" before "saauto"). An equal pair passes this check, and the search
// would then use the first of the two.
static_assert(std::is_sorted(words.begin(), words.end(),
                             [](const Entry& a, const Entry& b) { return a.first < b.first; }),
              "keep the kept word table sorted");

// Families of words named by how they begin, tried in this order after the table above.
constexpr auto prefixes = std::to_array<Entry>({
    {"acc", C},
    {"chbg", C},
    {"crauth", C},
    {"crdate", C},
    {"lang", C},
    {"aftn", D},
    {"ftn", D},
    {"lyt", D},
    {"dg", D},
    {"hyph", D},
    {"sprs", D},
    {"donot", D},
    {"stylelock", D},
    {"rsid", D},
    {"sftn", S},
    {"saftn", S},
    {"pgn", S},
    {"pgbrdr", S},
    {"sect", S},
    {"line", S},
    {"vertal", S},
    {"bg", P},
    {"pos", P},
    {"ph", P},
    {"pv", P},
    {"frmtx", P},
    {"dropcap", P},
    {"txbxtw", P},
    {"cl", Scope::Cell},
    {"tr", Scope::Row},
    {"tbl", Scope::Row},
    {"tp", Scope::Row},
    {"tdfrmtxt", Scope::Row},
    {"irow", Scope::Row},
    {"lastrow", Scope::Row},
    {"taprtl", Scope::Row},
    {"rtlrow", Scope::Row},
    {"ltrrow", Scope::Row},
    {"tabsnoovrlp", Scope::Row},
    {"ts", Scope::Row},
});

// The words of a bag, one at a time: fn(name, from, to) with the word's bytes [from, to).
template <typename Fn> void forEachWord(const QByteArray& bag, Fn fn) {
    // A view of the bag's own bytes, not a copy: fn must not change the bag during the walk, and
    // the names it receives last only as long as those bytes.
    const std::string_view all(bag.constData(), std::size_t(bag.size()));
    std::size_t i = 0;
    while (i < all.size()) {
        // The first byte of each word is passed over without being looked at, so whatever fills a
        // bag must start every word with a backslash.
        const std::size_t start = i + 1; // past the backslash
        // In \caps\expnd-4 the first word is [0, 5) with the name "caps", the second [5, 13) with
        // the name "expnd".
        std::size_t end = all.find('\\', start);
        if (end == std::string_view::npos)
            end = all.size();
        // The name is letters only. A number and its minus sign stay outside it but inside [from,
        // to), so words compare equal whatever their parameters are, and copying the range keeps
        // the parameter.
        std::size_t nameEnd = start;
        while (nameEnd < end &&
               ((all[nameEnd] >= 'a' && all[nameEnd] <= 'z') || (all[nameEnd] >= 'A' && all[nameEnd] <= 'Z')))
            ++nameEnd;
        fn(all.substr(start, nameEnd - start), i, end);
        // end is at least i + 1, so the walk moves on even when a name is empty.
        i = end;
    }
}

} // namespace

// The full name must be tried before the families, since some names begin like a family of another
// scope: \tsd is a document word although "ts" is a row family, and \hyphpar belongs to the
// paragraph although "hyph" is a document family.
Scope scopeOf(std::string_view word) {
    const auto it = std::lower_bound(words.begin(), words.end(), word,
                                     [](const Entry& e, std::string_view w) { return e.first < w; });
    // The search gives the first entry not less than the word, which may be a different word or
    // the end of the table. \ftnbj lands on "g", fails this test and is then found as a document
    // word through "ftn".
    if (it != words.end() && it->first == word)
        return it->second;
    // A word shorter than the prefix yields a shorter piece, which simply compares unequal.
    for (const auto& [prefix, scope] : prefixes)
        if (word.substr(0, prefix.size()) == prefix)
            return scope;
    return Scope::None;
}

// Decided by spelling alone: \brdrart is true here although scopeOf places it with the document,
// while the page borders (\pgbrdrt) are not, as they begin with "pg".
bool isBorderWord(std::string_view word) {
    return word.substr(0, 4) == "brdr" || word == "box" || word == "brsp";
}

// With \caps\kerning20 in the bag, adding \kerning28 gives \caps\kerning28, and adding \caps0
// after that leaves \kerning28. Only character words vanish at zero; a paragraph word such as
// \hyphpar0 is kept with its zero. param counts only when hasParam is true.
void addWord(QByteArray& bag, std::string_view word, bool hasParam, int param, bool repeat) {
    QByteArray add = '\\' + QByteArray(word.data(), qsizetype(word.size()));
    if (hasParam)
        add += QByteArray::number(param);
    // A character toggle switched off (\caps0) is the same as its absence.
    const bool off = !repeat && hasParam && param == 0 && scopeOf(word) == Scope::Character;
    // A repeated word skips the merge and goes straight to the size check at the end, so earlier
    // copies keep their places and values.
    if (!repeat) {
        // The later setting of a word replaces the earlier one where it stood: the order of
        // words such as \rtlch and \ltrch decides what the words between them apply to.
        QByteArray out;
        bool replaced = false;
        // The result is built in a second array because the walk is still reading the bag's bytes.
        forEachWord(bag, [&](std::string_view name, std::size_t from, std::size_t to) {
            if (name != word) {
                // Other words are copied byte for byte, parameter included, in their old order.
                out.append(bag.constData() + from, qsizetype(to - from));
            } else if (!replaced) {
                // Only the first copy is replaced. Further copies, which adding with repeat can
                // leave, match neither branch and so disappear: one setting remains.
                replaced = true;
                if (!off)
                    out += add;
            }
        });
        bag = out;
        // A toggle switched off that was not in the bag ends here too, as there is nothing to add.
        if (replaced || off)
            return;
    }
    // A word goes in whole or not at all, since a cut name would be read as another word. With
    // 2040 bytes used, \caps (5 bytes) still fits and \outlinelevel1 (14 bytes) does not.
    if (bag.size() + add.size() <= MaxBagBytes)
        bag += add;
}

} // namespace brimlox::rtf
