#include "engines/mod_Hash.h"

#include "engines/DigestAlgorithm.h"
#include "engines/HexText.h"
#include "engines/RunFilePassAndWait.h"
#include "platform/CodePage.h"

#include <memory>

namespace {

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
    FilePassPlan plan;
    plan.path = path;
    (bMD ? plan.md : plan.sha) = true;
    (bMD ? plan.mdIndex : plan.shaIndex) = index;
    std::string result = RunFilePassAndWait(options.progress, plan, options.mdRowCaption);
    // "None" is a marker, not a digest: it keeps its case.
    if (options.bLowerHash && result != "None")
        result = LowerHex(result);
    return result;
}
