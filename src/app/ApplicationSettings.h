// ApplicationSettings.h
//
// The settings document: its eight keys with their defaults, and taking a
// stored document over the defaults at start-up, each key converted to its
// fixed kind.
#pragma once

class GenericTreeElement;

// Sets the eight keys to their defaults, with a fresh "installationGuid" of
// 32 random lower-case hexadecimal digits; other members stay.
void SetDefaultSettingsTree(GenericTreeElement& settings);

// Takes each of the eight keys that stored has into settings, converted to
// the key's kind; "pageSizes", "headingSortFields" and "userSettings" are
// taken whole. Other keys are not taken. True when any of the eight was
// missing from stored (a stored text that is not an object lacks them all).
bool MergeStoredSettings(GenericTreeElement& settings, const GenericTreeElement& stored);
