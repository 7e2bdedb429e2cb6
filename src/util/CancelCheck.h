// CancelCheck.h
//
// How a long write learns that the user canceled: a check its caller gives,
// so that the lower layers never ask the application themselves and a writer
// without a cancel passes nothing. What such a write came to, as one value.
// And the one block copy that asks the check between blocks, so a large copy
// stops within a block of a cancel.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

// True once the user has canceled; an empty check never cancels.
using CancelCheck = std::function<bool()>;

inline bool IsCanceled(const CancelCheck& canceled)
{
    return canceled && canceled();
}

// What a write that a cancel can stop came to: done (a copy reached the end
// of its input, a commit put the file in place), canceled (the check said
// stop first, which is no failure: a file destination keeps its previous
// bytes), or failed, with the message. The caller learns all three from the
// one value and never asks the check again to tell a cancel from the end.
class WriteOutcome {
public:
    static WriteOutcome Done() { return WriteOutcome(End::done, ""); }
    static WriteOutcome Canceled() { return WriteOutcome(End::canceled, ""); }
    static WriteOutcome Failed(std::string message) { return WriteOutcome(End::failed, std::move(message)); }

    bool IsDone() const { return _end == End::done; }
    bool IsCanceled() const { return _end == End::canceled; }
    bool IsFailed() const { return _end == End::failed; }
    // Why the write failed; empty unless IsFailed.
    const std::string& Message() const { return _message; }

private:
    enum class End { done, canceled, failed };
    WriteOutcome(End end, std::string message) : _end(end), _message(std::move(message)) {}

    End _end;
    std::string _message;
};

// Takes one block of a copy: "ok" or the message of its failure.
using BlockSink = std::function<std::string(const unsigned char* data, size_t size)>;

// Reads in from where it stands to its end, handing each block of 1 MiB to
// sink and asking canceled before each block. Done when the end was reached,
// canceled when the check stopped the copy, failed with the sink's message
// or one naming what when a read failed.
WriteOutcome CopyFileBlocks(FILE* in, const std::string& what, const BlockSink& sink, const CancelCheck& canceled);
