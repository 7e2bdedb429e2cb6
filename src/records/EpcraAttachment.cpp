// EpcraAttachment.cpp
//
// JSON, file path and columns of an attachment.
#include "records/EpcraAttachment.h"

#include <Poco/File.h>
#include <Poco/Path.h>

#include "util/ApplicationServices.h"
#include "util/DataFolderPaths.h"
#include "util/GenericTreeElement.h"

std::string EpcraAttachment::GetFilePath() const
{
    // With a file name, the result is that file's path, built from the data folder, the parent id
    // and the name; without one, it is the parent's attachment folder as a directory path.
    const std::string dataFolder = GetApplicationServices().DataFolderPath();
    if (!fileName.empty())
        return Poco::Path(AttachmentFilePath(dataFolder, parentRecordId, fileName)).toString();
    return Poco::Path::forDirectory(FacilityAttachmentsFolderPath(dataFolder, parentRecordId)).toString();
}

void EpcraAttachment::GetAsJson(GenericTreeElement& node)
{
    node = GenericTreeElement(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyS("parentRecordId", parentRecordId);
    node.SetObjectPropertyS("recordId", recordId);
    node.SetObjectPropertyS("fileName", fileName);
    bool exists = false;
    try {
        // Existence is checked each time the attachment is serialized; with no fileName it checks
        // the folder instead.
        exists = Poco::File(GetFilePath()).exists();
    } catch (...) {
        // Any exception from building the path or asking the filesystem is reported as a missing
        // file rather than stopping serialization.
        exists = false;
    }
    node.SetObjectPropertyB("fileExists", exists);
}

void EpcraAttachment::SetFromJson(GenericTreeElement& node)
{
    parentRecordId = node.O("parentRecordId").GetAsString(true);
    recordId = node.O("recordId").GetAsString(true);
    fileName = node.O("fileName").GetAsString(true);
}

const std::vector<std::string>& EpcraAttachment::GetFieldNames() const
{
    // The column order must match the order of extraction and binding: parentRecordId, recordId,
    // fileName.
    static const std::vector<std::string> fields = {"parentRecordId TEXT", "recordId TEXT", "fileName TEXT"};
    return fields;
}

void EpcraAttachment::ExtractFromDatabaseColumns(SqliteStmtContainer& stmt)
{
    parentRecordId = ExtractStringColumn(stmt.stmt);
    recordId = ExtractStringColumn(stmt.stmt);
    fileName = ExtractStringColumn(stmt.stmt);
}

bool EpcraAttachment::BindToDatabaseColumns(SqliteStmtContainer& stmt)
{
    BindTextValue(stmt, parentRecordId);
    BindTextValue(stmt, recordId);
    BindTextValue(stmt, fileName);
    // A row needs both identifiers, but fileName may be empty.
    return !parentRecordId.empty() && !recordId.empty();
}
