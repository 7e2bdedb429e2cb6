// SaveRecordEditsRequest.h
//
// The "SaveRecordEdits" operation of the record-editing handler: one record
// page's typed values saved, answered with "record-edits-saved".
#pragma once

class GenericTreeElement;

// Reads "module", "selectedRecordId", "stateAbbreviation", "edits" and the
// optional "screenLocation"; appends "record-edits-saved" or one "show-error".
// A missing required key throws the tree's error, before anything is saved.
void HandleSaveRecordEditsRequest(GenericTreeElement& request, GenericTreeElement& actions);
