// CancelCheck.h
//
// How a long write learns that the user canceled: a check its caller gives,
// so that the lower layers never ask the application themselves and a writer
// without a cancel passes nothing. And the one block copy that asks it
// between blocks, so a large copy stops within a block of a cancel.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// True once the user has canceled; an empty check never cancels.
using CancelCheck = std::function<bool()>;

inline bool IsCanceled(const CancelCheck& canceled)
{
    return canceled && canceled();
}

// Takes one block of a copy: "ok" or the message of its failure.
using BlockSink = std::function<std::string(const unsigned char* data, size_t size)>;

// Reads in from where it stands to its end, handing each block of 1 MiB to
// sink and asking canceled before each block. "ok" when the end was reached
// and also when canceled stopped the copy (the caller asks canceled again to
// tell them apart), the sink's message, or one naming what when a read failed.
std::string CopyFileBlocks(FILE* in, const std::string& what, const BlockSink& sink, const CancelCheck& canceled);
