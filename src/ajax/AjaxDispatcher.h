// AjaxDispatcher.h
//
// The dispatcher's extension point: a handler consulted before the built-in
// operations, installed only by the test build of the server.
#pragma once

#include <string>

class GenericTreeElement;

// Returns true when it handled the (normalised) operation name.
using ExtraAjaxOperationHandler = bool (*)(const std::string& operation, GenericTreeElement& request,
                                           GenericTreeElement& actions);

void SetExtraAjaxOperationHandler(ExtraAjaxOperationHandler handler);
