// ExportOutcome.h
//
// What an export request did, for its reply: every writer (archive, report,
// map) ends its file as one ExportCompletion, and the request's ExportOutcome
// keeps the files that completions put in place, with the counts the reply
// adds. The reply reads nothing else.
#pragma once

#include <string>
#include <vector>

#include "util/WriteOutcome.h"

// What completing one export's file came to: done when the new file stands
// at path, canceled when a cancel kept the previous one there (no failure),
// or failed with the message (the previous file kept as well).
struct ExportCompletion {
    std::string path;
    WriteOutcome written;
};

class ExportOutcome {
public:
    // Notes the file of the completion when it was put in place; "ok", also
    // for a cancel, or the completion's failure.
    std::string Add(const ExportCompletion& done)
    {
        if (done.written.IsDone())
            _placedFiles.push_back(done.path);
        return done.written.IsFailed() ? done.written.Message() : "ok";
    }
    // The files put in place, in the order their completions were added.
    const std::vector<std::string>& PlacedFiles() const { return _placedFiles; }

    // Attachment files that were not found and were left out, over every
    // export of the request.
    int missingAttachments = 0;
    // Chemicals with confidential storage locations in facilities outside
    // Texas among the facilities written to a submission file.
    int confidentialLocations = 0;

private:
    std::vector<std::string> _placedFiles;
};
