#include "engines/ChecksumListNames.h"

#include "platform/AsciiText.h"

#include <set>

namespace {

// The one-file forms first, so that x.sha256 keeps its NAME whatever else
// it holds.
constexpr ChecksumListNameForm kForms[] = {
    {ListNameShape::Extension, "sfv", false, true},
    {ListNameShape::Extension, "digests", true},
    {ListNameShape::TagExtension, "sum", true},
    {ListNameShape::Holding, "sums"},
    {ListNameShape::Holding, "checksum"},
    {ListNameShape::TagBefore, "sum"},
    {ListNameShape::CapitalTag, ""},
};

bool HasTag(ListNameShape shape) {
    return shape == ListNameShape::TagExtension || shape == ListNameShape::TagBefore ||
           shape == ListNameShape::CapitalTag;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = AsciiUpper(c);
    return out;
}

// Lower case but for the first letter.
std::string Capitalised(std::string_view text) {
    std::string out = Lower(text);
    for (char& c : out) {
        if (AsciiUpper(c) != c) {
            c = AsciiUpper(c);
            break;
        }
    }
    return out;
}

class OnceList {
public:
    void Add(const std::string& item) {
        if (m_seen.insert(item).second)
            m_items.push_back(item);
    }
    // Lower case, capitals, a capital first letter.
    void AddCases(std::string_view glob) {
        for (const std::string& form : {Lower(glob), Upper(glob), Capitalised(glob)})
            Add(form);
    }
    std::vector<std::string> Take() { return std::move(m_items); }

private:
    std::vector<std::string> m_items;
    std::set<std::string> m_seen;
};

// A form's globs; `tag` is empty for the forms that hold none.
void AddGlobs(OnceList& globs, const ChecksumListNameForm& form, const std::string& tag) {
    const std::string word(form.word);
    const std::string text = "." + std::string(kListTextExtension);
    switch (form.shape) {
    case ListNameShape::Extension:
        globs.AddCases("?*." + word);
        break;
    case ListNameShape::TagExtension:
        // NAME.<tag><word> is a TagBefore name as well, whose globs take it.
        globs.AddCases("?*." + tag);
        globs.AddCases("?*." + tag + text);
        break;
    case ListNameShape::Holding:
        globs.AddCases("*" + word + "*");
        break;
    case ListNameShape::TagBefore:
        globs.AddCases("*" + tag + word);
        globs.AddCases("*" + tag + word + ".*");
        break;
    case ListNameShape::CapitalTag:
        globs.Add(tag);
        globs.Add(tag + ".*");
        break;
    }
}

// A form's name endings, in lower case; `tag` as above.
void AddSuffixes(OnceList& suffixes, const ChecksumListNameForm& form, const std::string& tag) {
    const std::string word(form.word);
    const std::string text = "." + std::string(kListTextExtension);
    const std::string lower = Lower(tag);
    switch (form.shape) {
    case ListNameShape::Extension:
        suffixes.Add("." + word);
        break;
    case ListNameShape::TagExtension:
        suffixes.Add("." + lower);
        suffixes.Add("." + lower + text);
        break;
    case ListNameShape::Holding:
        suffixes.Add(word);
        suffixes.Add(word + text);
        break;
    case ListNameShape::TagBefore:
        suffixes.Add(lower + word);
        suffixes.Add(lower + word + text);
        break;
    case ListNameShape::CapitalTag:
        // Its mark begins the name.
        break;
    }
}

// The forms without a tag once, then every tag in every form that has one.
template <typename AddForm> std::vector<std::string> Derive(DigestTableView table, AddForm add) {
    OnceList list;
    for (const ChecksumListNameForm& form : kForms)
        if (!HasTag(form.shape))
            add(list, form, std::string());
    for (const std::string& tag : ChecksumListNameTags(table))
        for (const ChecksumListNameForm& form : kForms)
            if (HasTag(form.shape))
                add(list, form, tag);
    return list.Take();
}

} // namespace

std::span<const ChecksumListNameForm> ChecksumListNameForms() {
    return kForms;
}

std::vector<std::string> ChecksumListNameTags(DigestTableView table) {
    OnceList tags;
    auto add = [&](std::string_view written) {
        std::string tag;
        for (char c : written)
            tag += c == '/' ? '-' : AsciiUpper(c);
        // A glob or a list of them could not carry other characters; the
        // table has none.
        for (char c : tag)
            if (!IsAsciiAlnum(c) && c != '-' && c != '_')
                return;
        if (!tag.empty())
            tags.Add(tag);
    };
    for (const DigestAlgorithm& algorithm : table) {
        add(algorithm.name);
        ForEachSpelling(algorithm.spellings, add);
    }
    return tags.Take();
}

std::vector<std::string> ChecksumListGlobs(DigestTableView table) {
    return Derive(table, AddGlobs);
}

std::vector<std::string> ChecksumListSuffixes(DigestTableView table) {
    return Derive(table, AddSuffixes);
}
