#pragma once
#include "engines/DigestAlgorithm.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CodePageConverter;

// The text page's values, kept up to date as the text changes so that a
// change costs what it changes. The text is held in segments of a few
// thousand code units; each segment keeps its units, its bytes in the current
// byte mode, its ANSI byte count and the states of the three digests before
// its bytes. A change rebuilds only the segments it touches and hashes again
// from the first of them to the end: typing at the end costs the last
// segment, typing at the start one pass of the digests over the bytes. No
// storage is as large as the text, so no change ever moves the whole text.
//
// Every line break (LF, CR, U+2028 line separator, U+2029 paragraph
// separator) is held and hashed as one LF; the text box turns CR LF into one
// break before it reports a change.
class TextDigestCache {
public:
    // What the values depend on besides the text.
    struct Settings {
        std::string codePage;     // the ANSI character set
        bool bUnicode = false;    // hash the UTF-16LE bytes instead of the ANSI ones
        std::int32_t mdIndex = 0; // algorithm indices as the menus keep them
        std::int32_t shaIndex = 0;
        bool operator==(const Settings&) const = default;
    };

    // The values of the whole text; digests as upper-case hex, empty when the
    // digest provider refused a step.
    struct Values {
        std::string md;
        std::string sha;
        std::string crc;           // eight hex digits
        std::size_t ansiBytes = 0; // ANSI bytes up to the first zero byte
        std::size_t units = 0;     // UTF-16 code units
    };

    // Segments hold about this many code units (between one and two times it).
    static constexpr std::size_t kSegmentUnits = 4096;

    explicit TextDigestCache(std::size_t segmentUnits = kSegmentUnits);
    ~TextDigestCache();
    TextDigestCache(const TextDigestCache&) = delete;
    TextDigestCache& operator=(const TextDigestCache&) = delete;

    // Code units [position, position + removed) of the text become `added`.
    // A range beyond the text's end is cut to it.
    void Replace(std::size_t position, std::size_t removed, std::u16string_view added);
    void Assign(std::u16string_view text);

    // The values of the whole text under these settings. Only what changed
    // since the last call is converted and hashed again; a change of code
    // page, byte mode or algorithm starts over.
    const Values& Compute(const Settings& settings);

    // The text as held, line breaks as LF (a copy, put together).
    std::u16string Text() const;
    std::size_t Size() const { return m_size; }
    std::size_t SegmentCount() const;
    // Whether the current code page is converted segment by segment (false:
    // every change converts the whole text).
    bool Piecewise() const { return m_piecewise; }

private:
    struct Segment;

    void ApplySettings(const Settings& settings);
    void Resegment();
    void Chop(std::u16string_view units, std::vector<Segment>& pieces) const;
    bool Prepare();
    bool PrepareSegment(Segment& segment);
    void Hash();
    // The algorithm of each row under the current settings.
    std::array<const DigestAlgorithm*, kHashRowCount> Algorithms() const;
    const std::uint8_t* SegmentBytes(const Segment& segment, std::size_t& count) const;
    std::size_t SegmentLimit() const;

    std::size_t m_segmentUnits;
    std::size_t m_size = 0; // code units
    std::vector<Segment> m_segments;
    // Segments [0, m_validStates) have the right digest states at their start.
    std::size_t m_validStates = 0;

    Settings m_settings;
    bool m_configured = false;
    bool m_piecewise = true;
    std::unique_ptr<CodePageConverter> m_converter; // reused while piecewise
    std::string m_scratch;                          // ANSI form for counting in Unicode mode
    bool m_dirty = true;
    Values m_values;
};
