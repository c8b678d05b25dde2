#include "engines/mod_Hash.h"

#include "engines/DigestAlgorithm.h"
#include "engines/FileProgressSteps.h"
#include "engines/HexText.h"
#include "engines/IProgressDisplay.h"
#include "engines/ReadAhead.h"
#include "platform/CodePage.h"
#include "platform/FileReader.h"

#include <memory>
#include <span>

namespace {

// Reads are larger than a block for speed: a whole number of blocks that
// divides a progress step, so every step ends exactly at a read's end.
constexpr std::uint64_t kReadBytes = 256 * 1024;
static_assert(kReadBytes % kDigestBlockBytes == 0 && kDigestStepBytes % kReadBytes == 0);

constexpr std::size_t kMaxDigestSize = 64;

std::string Finish(DigestContext& context, const DigestAlgorithm& algorithm) {
    unsigned char digest[kMaxDigestSize];
    context.Final(digest);
    if (!context.Good())
        return {};
    return HexUpper(digest, algorithm.digestSize);
}

} // namespace

std::string HashBytes(bool bMD, std::int32_t index, const void* data, std::size_t length) {
    const DigestAlgorithm& algorithm = SelectDigest(bMD, index);
    std::unique_ptr<DigestContext> context = algorithm.create();
    if (!context)
        return {};
    if (length > 0)
        context->Update(static_cast<const unsigned char*>(data), length);
    return Finish(*context, algorithm);
}

std::string GetHash_String(const std::u16string& text, bool bMD, std::int32_t index,
                           bool bUnicode) {
    if (text.empty())
        return std::string(SelectDigest(bMD, index).emptyDigest);
    std::string bytes = bUnicode ? ToUtf16Le(text) : ToAnsi(text);
    return HashBytes(bMD, index, bytes.data(), bytes.size());
}

std::string GetHash_File(const std::string& path, bool bMD, std::int32_t index,
                         const FileHashOptions& options) {
    IProgressDisplay& progress = options.progress;
    progress.SetCaption(bMD ? "计算" + options.mdRowCaption : std::string("计算SHA"));
    progress.Clear();
    progress.Repaint();

    auto fail = [&progress] {
        progress.Clear();
        return std::string("None");
    };

    const DigestAlgorithm& algorithm = SelectDigest(bMD, index);
    std::string result;
    if (std::unique_ptr<DigestContext> context = algorithm.create()) {
        FileReader file;
        if (!file.Open(path))
            return fail();
        const std::uint64_t length = file.Length();
        // Pieces end on block boundaries (except the file's last), and a
        // progress step is a whole number of pieces.
        ReadAhead stream(file, length, kReadBytes);
        if (!stream.Start())
            return fail();
        std::uint64_t done = 0;
        for (;;) {
            std::span<const std::uint8_t> piece;
            if (!stream.Next(piece))
                return fail();
            if (piece.empty())
                break;
            context->Update(piece.data(), piece.size());
            if (!context->Good())
                break;
            done += piece.size();
            if (done % kDigestStepBytes == 0) {
                progress.DrawBox(DigestBoxX(done, length, progress.BarWidth()));
                progress.Pump();
            }
        }
        result = Finish(*context, algorithm);
    }

    if (options.bLowerHash)
        result = LowerHex(result);
    progress.FillProgress();
    return result;
}
