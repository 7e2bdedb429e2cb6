// InvoraApplicationState.h
//
// The application object's answers to what the lower layers read of its
// state (reporting year, settings, reference data, found sets), registered
// with them.
#pragma once

// Registers the application object's state and listing state with the lower
// layers. Called when the application object is created.
void RegisterInvoraApplicationState();
