// TestOperations.h
//
// Operations that exist only in the test build of the server: a slow
// operation that reports progress and honours cancellation, and one that
// reports the order in which operations ran. The release server never
// installs them.
#pragma once

#include <string>

class GenericTreeElement;

// Handles the test operations; false when the name is not one of them.
bool HandleTestOperation(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);

// Makes the dispatcher offer the test operations.
void InstallTestOperations();
