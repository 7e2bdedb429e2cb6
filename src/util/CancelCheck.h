// CancelCheck.h
//
// How a long write learns that the user canceled: a check its caller gives,
// so that the lower layers never ask the application themselves and a writer
// without a cancel passes nothing.
#pragma once

#include <functional>

// True once the user has canceled; an empty check never cancels.
using CancelCheck = std::function<bool()>;

inline bool IsCanceled(const CancelCheck& canceled)
{
    return canceled && canceled();
}
