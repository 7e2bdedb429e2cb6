// ExportRequest.h
//
// Request bodies the tests send to the server: a JSON string value, an
// "ExportFile" request with every option named, and a "WriteSubmissionFile"
// request.
#pragma once

#include <string>

#include "util/Escaping.h"

// The text as a JSON string value, quotes included.
inline std::string JsonQuoted(const std::string& text)
{
    return "\"" + JsonEncodeString(text) + "\"";
}

// Exports `module` ("all" or "selected" records, as `selection` says) to
// `path` as `type` ("xml", "csv", "pdf" or "kml"), grouped by the given field
// when one is named.
inline std::string ExportFileBody(const std::string& path, const std::string& type, const std::string& module,
                                  const std::string& selection, const std::string& groupModule = "",
                                  const std::string& groupField = "", bool includeAttachments = true)
{
    return "{\"filePath\": " + JsonQuoted(path) + ", \"fileType\": " + JsonQuoted(type) +
        ", \"exportModule\": " + JsonQuoted(module) + ", \"selectionType\": " + JsonQuoted(selection) +
        ", \"detailRecordId\": \"\", \"includeAttachments\": " + (includeAttachments ? "true" : "false") +
        ", \"sortByModule\": \"\", \"sortByField\": \"\", \"groupByModule\": " + JsonQuoted(groupModule) +
        ", \"groupByField\": " + JsonQuoted(groupField) + ", \"kmlIncludeChemicals\": false, \"kmlComment\": \"\"}";
}

// Writes the submission file of the facilities ("all" or "selected") to
// path, one file per value of groupField when one is named.
inline std::string SubmissionBody(const std::string& path, const std::string& selection,
                                  const std::string& groupField = "")
{
    return "{\"filePath\": " + JsonQuoted(path) + ", \"selectionType\": " + JsonQuoted(selection) +
        ", \"detailRecordId\": \"\", \"groupByField\": " + JsonQuoted(groupField) + "}";
}
