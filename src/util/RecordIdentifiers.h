// RecordIdentifiers.h
//
// Record identifiers: a module code, the product mark, the reporting year and
// twelve base-34 characters (seconds, counter, per-run unique value), as
// FAVR2024xxxxxxxxxxxx; and the words that name each module and code.
#pragma once

#include <string>

// A new identifier for the prefix (as returned by GetQuentaIdPrefixForModule)
// and the reporting year. Not locked: called from the one running operation.
std::string GenerateQuentaId(const std::string& prefix, int year);

// The value in base 34 (0-9, A-Z without I and O), eight digits with leading
// zeros, of which the last width are returned (all eight for width >= 8).
std::string GetNumAsBase34Str(unsigned long long value, int width);

// The module's two-letter code followed by the product mark ("FAVR" for
// "facilities"); empty for an unknown module. Ignores ASCII case.
std::string GetQuentaIdPrefixForModule(const std::string& module);

// "Facility" for an identifier or prefix starting with "FA"; empty when the
// code is unknown or the text is shorter than two characters.
std::string GetQuentaDisplayModuleForIdPrefix(const std::string& idOrPrefix);

// The module's plural words ("facilities", "contact links"); empty when unknown.
std::string GetQuentaDisplayNameForModule(const std::string& module);
