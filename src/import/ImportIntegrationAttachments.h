// ImportIntegrationAttachments.h
//
// Attachment files of an integration. Inside the transaction the staged
// files are copied into a holding folder beside the staging area; only after
// the commit (and after the replaced facilities' folders have moved aside)
// are they moved into the attachment store. A failed integration removes the
// holding folder, so no file of it reaches the store.
#pragma once

#include <map>
#include <string>

#include "util/TextCompare.h"

class ImportAttachmentHolding {
public:
    ImportAttachmentHolding() = default;
    ~ImportAttachmentHolding();
    ImportAttachmentHolding(const ImportAttachmentHolding&) = delete;
    ImportAttachmentHolding& operator=(const ImportAttachmentHolding&) = delete;

    // Copies each staged facility folder of tmp/attachments (named by the
    // staged identifier) into the holding folder of the facility's stored
    // identifier (the new one from facilityNewIds when re-identified).
    std::string CopyStagedFolders(const RecordIdMap& facilityNewIds);
    // Moves the held files into attachments/<facility id>, replacing files of
    // the same name; "ok" or the first failure (the others are still tried).
    std::string PlaceInAttachmentStore();
    // Removes the holding folder and what is in it.
    void Discard();

private:
    bool _used = false;
};

// tmp/attachments/<folderName> and tmp/attachments_integrating/<facilityId>
// of the data folder; empty when a name is not one plain path component.
std::string StagedAttachmentFolderPath(const std::string& folderName);
std::string HeldAttachmentFolderPath(const std::string& facilityRecordId);
