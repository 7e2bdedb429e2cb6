// CancelCheck.cpp
//
// The block copy that a cancel stops: one buffer for the whole copy, the
// check asked before every read.
#include "util/CancelCheck.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Large enough that a copy of hundreds of megabytes takes few calls, small
// enough that a cancel is seen within milliseconds.
constexpr size_t kCopyBlock = 1 << 20;

}  // namespace

WriteOutcome CopyFileBlocks(FILE* in, const std::string& what, const BlockSink& sink, const CancelCheck& canceled)
{
    std::vector<unsigned char> block(kCopyBlock);
    while (!IsCanceled(canceled)) {
        const size_t got = std::fread(block.data(), 1, block.size(), in);
        if (got > 0) {
            const std::string status = sink(block.data(), got);
            if (status != "ok")
                return WriteOutcome::Failed(status);
        }
        if (got == block.size())
            continue;
        if (std::ferror(in))
            return WriteOutcome::Failed("CopyFileBlocks() could not read " + what + ": " + std::strerror(errno));
        return WriteOutcome::Done();
    }
    return WriteOutcome::Canceled();
}
