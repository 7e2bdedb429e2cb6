// TestOperations.h
//
// Operations that exist only in the test build of the server: a slow
// operation that reports progress and honours cancellation, one that
// reports the order in which operations ran, and one that arms a cancel
// raised at a chosen point of an export. The release server never installs
// them.
#pragma once

#include <string>

class GenericTreeElement;

// Handles the test operations; false when the name is not one of them.
bool HandleTestOperation(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);

// Makes the dispatcher offer the test operations, and the application's
// services report to the cancel trigger.
void InstallTestOperations();
