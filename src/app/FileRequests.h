// FileRequests.h
//
// Mapping a request path to a file of the html folder or of the data
// folder's attachments, confined to that folder.
#pragma once

#include <string>

// The decoded path read as an absolute path: "." dropped, ".." removes the
// segment before it and never climbs above the start.
std::string NormaliseRequestPath(const std::string& decodedPath);

// The real path of the file under the folder, symlinks resolved; empty when
// the file does not exist, is not a regular file, or lies outside the folder.
std::string ResolveFileInsideFolder(const std::string& folder, const std::string& relativePath);
