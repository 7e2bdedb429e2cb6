// ImportProblemType.h
//
// The categories under which the problems of an import file are filed. The
// number is the category's place in the import report, so the values are fixed;
// 0, 1, 3 to 8, 12 and 13 are errors, the others warnings.
#pragma once

enum ImportProblemType : int {
    kImportProblemFileNotFound = 0,
    kImportProblemInvalidHeader = 1,
    kImportProblemFieldCount = 2,
    kImportProblemDatabaseWrite = 3,
    kImportProblemXmlNamespace = 4,
    kImportProblemXmlStructure = 5,
    kImportProblemMissingAttribute = 6,
    kImportProblemMissingElement = 7,
    kImportProblemReportYear = 8,
    kImportProblemUnsupportedStateFields = 9,
    kImportProblemUnrecognizedField = 10,
    kImportProblemNonStandardRecordId = 11,
    kImportProblemInvalidRecordId = 12,
    kImportProblemDuplicateRecordId = 13,
    kImportProblemMissingReferencedRecord = 14,
    kImportProblemEmptyRecordId = 15,
    kImportProblemMissingContact = 16,
    kImportProblemUnreferencedContact = 17,
    kImportProblemIllegalXmlCharacters = 18,
    kImportProblemUnrecognizedConstant = 19,
    kImportProblemDateFormat = 20,
    kImportProblemDateValue = 21,
    kImportProblemNumberFormat = 22,
    kImportProblemNumberRange = 23,
    kImportProblemBooleanForm = 24,
    kImportProblemStateFieldValue = 25,
    kImportProblemAttachmentMissing = 26,
    kImportProblemAttachmentNotCopied = 27,
    kImportProblemLogOnly = 29,  // written to the log only, never filed
};

constexpr int kImportProblemCategoryCount = 28;
