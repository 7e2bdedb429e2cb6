// ResourceUpdates.h
//
// Updated reference files named by the configuration's "resources": each
// entry names a file, the MD5 digest of its current copy and where to fetch
// it. Only a bare name of a known reference file is accepted, and a copy is
// written to the data folder only when its digest matches.
#pragma once

#include <set>
#include <string>

class GenericTreeElement;

// The MD5 digest of the bytes as 32 lower-case hexadecimal digits.
std::string ComputeMd5Hex(const std::string& bytes);

// Checks every entry of config's "resources": a copy in the data folder whose
// digest matches is kept; otherwise, when download is true, the entry's URL is
// fetched and its body stored (through a temporary file) when its digest
// matches. The names whose data-folder copy is verified are added to verified.
void ApplyResourceUpdates(const GenericTreeElement& config, const std::string& dataFolder, bool download,
                          std::set<std::string>& verified);
