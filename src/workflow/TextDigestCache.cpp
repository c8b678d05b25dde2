#include "workflow/TextDigestCache.h"

#include "engines/DigestAlgorithm.h"
#include "engines/HexText.h"
#include "platform/CodePageConverter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace {

constexpr std::size_t kNoZero = std::numeric_limits<std::size_t>::max();
constexpr HashRow kRows[] = {HashRow::MD, HashRow::SHA, HashRow::CRC};
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

char16_t AsHeld(char16_t unit) {
    return unit == u'\r' || unit == u'\u2028' || unit == u'\u2029' ? u'\n' : unit;
}

std::string Finish(const std::unique_ptr<DigestContext>& running, std::size_t digestSize) {
    if (!running)
        return {};
    unsigned char digest[kMaxDigestSize];
    running->Final(digest);
    if (!running->Good())
        return {};
    return HexUpper(digest, digestSize);
}

using States = std::array<std::unique_ptr<DigestContext>, kHashRowCount>;

States CloneStates(const States& states) {
    States copy;
    for (std::size_t r = 0; r < kHashRowCount; ++r)
        copy[r] = states[r] ? states[r]->Clone() : nullptr;
    return copy;
}

} // namespace

struct TextDigestCache::Segment {
    std::u16string units;
    bool counted = false;    // the ANSI count is that of the units
    bool bytesReady = false; // the bytes hashed are those of the units
    std::string bytes;       // the bytes hashed, where the units themselves are not
    std::size_t ansiBytes = 0;
    std::size_t ansiZero = kNoZero; // offset of the first zero byte of the ANSI form
    // The digests before this segment's bytes, by row.
    States states;
};

TextDigestCache::TextDigestCache(std::size_t segmentUnits)
    : m_segmentUnits(std::max<std::size_t>(segmentUnits, 2)) {}

TextDigestCache::~TextDigestCache() = default;

std::size_t TextDigestCache::SegmentLimit() const {
    return m_piecewise ? m_segmentUnits : std::numeric_limits<std::size_t>::max();
}

// Pieces of about the segment size. No piece ends on a high surrogate, so a
// later change that puts a low surrogate right after it never changes how an
// earlier piece converts.
void TextDigestCache::Chop(std::u16string_view units, std::vector<Segment>& pieces) const {
    const std::size_t length = units.size();
    if (length == 0)
        return;
    const std::size_t count = std::max<std::size_t>(1, length / SegmentLimit());
    std::size_t start = 0;
    for (std::size_t i = 1; i < count; ++i) {
        std::size_t end = length * i / count;
        while (end < length && IsHighSurrogate(units[end - 1]))
            ++end; // past a run of lone high surrogates too
        if (end <= start || end >= length)
            continue;
        pieces.emplace_back().units = units.substr(start, end - start);
        start = end;
    }
    pieces.emplace_back().units = units.substr(start);
}

void TextDigestCache::Resegment() {
    std::vector<Segment> old = std::move(m_segments);
    m_segments.clear();
    std::u16string whole;
    whole.reserve(m_size);
    for (Segment& segment : old) {
        whole += segment.units;
        std::u16string().swap(segment.units);
    }
    old.clear();
    Chop(whole, m_segments);
    m_validStates = 0;
    m_dirty = true;
}

std::u16string TextDigestCache::Text() const {
    std::u16string text;
    text.reserve(m_size);
    for (const Segment& segment : m_segments)
        text += segment.units;
    return text;
}

void TextDigestCache::Assign(std::u16string_view text) {
    Replace(0, m_size, text);
}

void TextDigestCache::Replace(std::size_t position, std::size_t removed,
                              std::u16string_view added) {
    const std::size_t oldSize = m_size;
    position = std::min(position, oldSize);
    removed = std::min(removed, oldSize - position);
    if (removed == 0 && added.empty())
        return;
    m_dirty = true;

    // The last segment starting at or before the change (its start state
    // stays right), and the first one starting past the removed units (it
    // and all after it stay as they are).
    std::size_t first = 0;
    std::size_t firstStart = 0;
    std::size_t start = 0;
    std::size_t next = 0;
    for (; next < m_segments.size(); ++next) {
        if (start <= position) {
            first = next;
            firstStart = start;
        }
        if (start > position + removed)
            break;
        start += m_segments[next].units.size();
    }

    // The units of the segments from `first` to `next`, changed.
    std::u16string region;
    region.reserve(start - firstStart - removed + added.size());
    auto insertAdded = [&region, added] {
        const std::size_t from = region.size();
        region.append(added);
        std::transform(region.begin() + static_cast<std::ptrdiff_t>(from), region.end(),
                       region.begin() + static_cast<std::ptrdiff_t>(from), AsHeld);
    };
    bool inserted = false;
    std::size_t at = firstStart;
    for (std::size_t i = first; i < next; ++i) {
        const std::u16string& units = m_segments[i].units;
        region.append(units, 0, position > at ? std::min(units.size(), position - at) : 0);
        if (!inserted && position <= at + units.size()) {
            insertAdded();
            inserted = true;
        }
        const std::size_t keepFrom = position + removed > at ? position + removed - at : 0;
        if (keepFrom < units.size())
            region.append(units, keepFrom);
        at += units.size();
    }
    if (!inserted) // the text was empty
        insertAdded();
    // A small piece would be left behind: take the next segment in too.
    if (region.size() < SegmentLimit() / 2 && next < m_segments.size()) {
        region += m_segments[next].units;
        ++next;
    }
    m_size = oldSize - removed + added.size();

    std::vector<Segment> pieces;
    Chop(region, pieces);
    std::u16string().swap(region);

    // The segment that will start where `first` started has the same bytes
    // before it, so it takes over that start state.
    Segment kept;
    const bool keepState = first < m_validStates && first < m_segments.size();
    if (keepState) {
        kept.states = std::move(m_segments[first].states);
    }
    m_segments.erase(m_segments.begin() + static_cast<std::ptrdiff_t>(first),
                     m_segments.begin() + static_cast<std::ptrdiff_t>(next));
    m_segments.insert(m_segments.begin() + static_cast<std::ptrdiff_t>(first),
                      std::make_move_iterator(pieces.begin()),
                      std::make_move_iterator(pieces.end()));
    if (first < m_validStates)
        m_validStates = first;
    if (keepState && first < m_segments.size()) {
        Segment& heir = m_segments[first];
        heir.states = std::move(kept.states);
        m_validStates = first + 1;
    }
}

void TextDigestCache::ApplySettings(const Settings& settings) {
    if (m_configured && settings == m_settings)
        return;
    const Settings old = m_settings;
    const bool firstTime = !m_configured;
    m_settings = settings;
    m_configured = true;
    m_dirty = true;

    if (firstTime || settings.codePage != old.codePage) {
        m_piecewise = CodePageConverter::ConvertsPiecewise(settings.codePage);
        m_converter.reset();
        if (m_piecewise)
            m_converter = std::make_unique<CodePageConverter>(settings.codePage);
        Resegment();
        return;
    }
    if (settings.bUnicode != old.bUnicode) {
        // The ANSI counts stay; the bytes hashed change.
        for (Segment& segment : m_segments) {
            std::string().swap(segment.bytes);
            segment.bytesReady = false;
        }
    }
    m_validStates = 0;
}

// Brings one segment's ANSI count and bytes up to date. False when a piece
// conversion showed the code page to carry state between characters.
bool TextDigestCache::PrepareSegment(Segment& segment) {
    const std::u16string_view units(segment.units);
    const bool bAnsiBytes = !m_settings.bUnicode;
    if (bAnsiBytes ? !segment.bytesReady : !segment.counted) {
        std::string& ansi = bAnsiBytes ? segment.bytes : m_scratch;
        ansi.clear();
        if (m_piecewise) {
            if (!m_converter->Append(units, ansi))
                return false;
        } else {
            // A fresh converter, as a conversion of the whole text has.
            CodePageConverter(m_settings.codePage).Append(units, ansi);
        }
        segment.ansiBytes = ansi.size();
        const std::size_t zero = ansi.find('\0');
        segment.ansiZero = zero == std::string::npos ? kNoZero : zero;
        segment.counted = true;
        if (bAnsiBytes) {
            segment.bytes.shrink_to_fit();
            segment.bytesReady = true;
        } else if (m_scratch.capacity() > 16 * m_segmentUnits) {
            std::string().swap(m_scratch); // a whole text's worth
        }
    }
    if (!segment.bytesReady) {
        // Unicode mode: the units are the bytes, where they are little-endian.
        if constexpr (!kLittleEndian) {
            segment.bytes.clear();
            for (char16_t unit : units) {
                segment.bytes.push_back(static_cast<char>(unit & 0xFF));
                segment.bytes.push_back(static_cast<char>(unit >> 8));
            }
        }
        segment.bytesReady = true;
    }
    return true;
}

bool TextDigestCache::Prepare() {
    for (Segment& segment : m_segments)
        if (!PrepareSegment(segment))
            return false;
    return true;
}

const std::uint8_t* TextDigestCache::SegmentBytes(const Segment& segment,
                                                  std::size_t& count) const {
    if (m_settings.bUnicode && kLittleEndian) {
        count = segment.units.size() * 2;
        return reinterpret_cast<const std::uint8_t*>(segment.units.data());
    }
    count = segment.bytes.size();
    return reinterpret_cast<const std::uint8_t*>(segment.bytes.data());
}

std::array<const DigestAlgorithm*, kHashRowCount> TextDigestCache::Algorithms() const {
    return {&SelectDigest(HashRow::MD, m_settings.mdIndex),
            &SelectDigest(HashRow::SHA, m_settings.shaIndex), &SelectDigest(HashRow::CRC, 0)};
}

void TextDigestCache::Hash() {
    const auto algorithms = Algorithms();
    if (m_validStates == 0) {
        Segment& head = m_segments.front();
        for (std::size_t r = 0; r < kHashRowCount; ++r)
            head.states[r] = algorithms[r]->create();
        m_validStates = 1;
    }
    const std::size_t from = m_validStates - 1;

    States running = CloneStates(m_segments[from].states);
    for (std::size_t i = from; i < m_segments.size(); ++i) {
        Segment& segment = m_segments[i];
        if (i > from)
            segment.states = CloneStates(running);
        std::size_t count = 0;
        const std::uint8_t* data = SegmentBytes(segment, count);
        for (const std::unique_ptr<DigestContext>& state : running)
            if (state)
                state->Update(data, count);
    }
    m_validStates = m_segments.size();

    std::array<std::string, kHashRowCount> values;
    for (const HashRow row : kRows) {
        const auto r = static_cast<std::size_t>(row);
        values[r] = Finish(running[r], algorithms[r]->digestSize);
    }
    m_values.md = std::move(values[0]);
    m_values.sha = std::move(values[1]);
    m_values.crc = std::move(values[2]);
}

const TextDigestCache::Values& TextDigestCache::Compute(const Settings& settings) {
    ApplySettings(settings);
    if (!m_dirty)
        return m_values;
    m_dirty = false;
    m_values.units = m_size;
    if (m_size == 0) {
        const auto algorithms = Algorithms();
        m_values.md = std::string(algorithms[0]->emptyDigest);
        m_values.sha = std::string(algorithms[1]->emptyDigest);
        m_values.crc = std::string(algorithms[2]->emptyDigest);
        m_values.ansiBytes = 0;
        return m_values;
    }
    if (!Prepare()) {
        // The code page joins no pieces: from now on the whole text is one.
        m_piecewise = false;
        m_converter.reset();
        Resegment();
        Prepare();
    }

    m_values.ansiBytes = 0;
    for (const Segment& segment : m_segments) {
        if (segment.ansiZero != kNoZero) {
            m_values.ansiBytes += segment.ansiZero;
            break;
        }
        m_values.ansiBytes += segment.ansiBytes;
    }
    Hash();
    return m_values;
}

std::size_t TextDigestCache::SegmentCount() const {
    return m_segments.size();
}
