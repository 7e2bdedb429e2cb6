// WriteOutcome.h
//
// What a write that a cancel can stop came to, as one value: done, canceled
// or failed with its message. Marked [[nodiscard]]: an outcome dropped
// unread is a failure, or a cancel, that no one reports.
#pragma once

#include <string>
#include <utility>

// Done (a copy reached the end of its input, a commit put the file in
// place), canceled (the check said stop first, which is no failure: a file
// destination keeps its previous bytes), or failed, with the message. The
// caller learns all three from the one value and never asks the check again
// to tell a cancel from the end.
class [[nodiscard]] WriteOutcome {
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
