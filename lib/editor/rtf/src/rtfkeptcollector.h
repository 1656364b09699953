#pragma once
// Turns the bytes of groups the editor cannot show into what it keeps: document groups
// (information, style sheet) and the first section's page settings, headers and footers,
// written back before the body; those of later sections, written back after their breaks;
// and items in the text (pictures, footnotes, shapes, objects) made from the bytes of their
// group. The parser finds the groups; this decides what each one becomes.

#include "brimlox/keptcontent.h"

#include <QByteArray>

#include <optional>
#include <string_view>

namespace brimlox::rtf {

// Kept bytes made whole, so that they can be written inside a group of the writer's own: a
// closing brace without its opening one is dropped, a \bin payload or an escape the bytes cut
// short is cut off (either would swallow what follows), and every group left open is closed.
// Braces are counted as the reader counts them (never inside binary data).
QByteArray wholeGroups(std::string_view bytes);

class KeptCollector {
public:
    // A group larger than this is not kept (no real header or picture comes near it).
    static constexpr qsizetype MaxGroupBytes = 256 * 1024 * 1024;
    // Items in the text beyond this count are dropped rather than kept.
    static constexpr int MaxItems = 200000;

    void addDocumentGroup(std::string_view group);
    // A document setting nothing here interprets (\widowctrl, \ftnbj ...).
    void addDocumentWord(std::string_view word, bool hasParam, int param);
    // Headers, footers and page or section words, kept in their order within their section:
    // a later word may undo an earlier one (\sectd).
    void addSectionGroup(std::string_view group);
    void addPageWord(std::string_view word, bool hasParam, int param);
    // A section break: what follows belongs to the next section.
    void beginSection() { m_afterBreak = true; }
    // The groups and words of the section since the last break (none before the first one).
    QByteArray takeSection();
    void setFontTable(std::string_view inside, int fontCount, int defaultFont);
    void setColourTable(std::string_view inside, int colourCount);
    // A font or colour entry of the kept tables that the document's own text can use.
    void addReusableFont(const QString& name, int number) {
        if (!m_groups.fontNumbers.contains(name))
            m_groups.fontNumbers.insert(name, number);
    }
    void setDefaultLanguage(int lcid) { m_groups.defaultLanguage = lcid; }
    void setSymbolFont(int number) {
        if (m_groups.symbolFont < 0)
            m_groups.symbolFont = number;
    }
    void addReusableColour(QRgb rgb, int number) {
        if (!m_groups.colourNumbers.contains(rgb & 0xFFFFFF))
            m_groups.colourNumbers.insert(rgb & 0xFFFFFF, number);
    }
    kept::DocumentGroups documentGroups() const;

    // \pict (alone or in \shppict): a picture, or a framed box when it cannot be decoded.
    std::optional<kept::Item> picture(std::string_view pictGroup, std::string_view wholeGroup);
    // \shppict: the picture inside it; the whole group is what is kept.
    // group: a {\*\shppict ...} group; after: what follows it in the file.
    std::optional<kept::Item> pictureWrapper(std::string_view group, std::string_view after);
    // \shp and \object: their result picture, else a box of their size.
    std::optional<kept::Item> shape(std::string_view group);
    // \footnote: its reference mark; automatic: an automatic number stood just before it.
    std::optional<kept::Item> footnote(std::string_view group, bool automatic);
    // A comment, or the start or end of the text it is about, with what came for it before.
    std::optional<kept::Item> comment(std::string_view group, const QByteArray& prefix);
    // A field other than a link: its result text.
    std::optional<kept::Item> field(std::string_view group, const QString& result);
    // Shows one more kept item; false once MaxItems is reached.
    bool takeItem();

private:
    kept::DocumentGroups m_groups;
    QByteArray m_documentGroups;
    QByteArray m_documentWords;
    QByteArray m_firstSection; // written before the body
    QByteArray m_section;      // since the last section break
    bool m_afterBreak = false;
    int m_items = 0;
    int m_footnotes = 0;
    int m_endnotes = 0;
};

} // namespace brimlox::rtf
