// ImportAttachmentSources.h
//
// Where the readers find the attachment files of the file they stage. While
// a reader's scope is open, a folder in which a name is sought without regard
// to case is listed once: a file whose facility folders are spelled in
// another case, or whose attachment records name files that did not come
// with it, would otherwise have "SitePlansTemp" listed once per record.
#pragma once

#include "util/Files.h"

// Open while a reader reads one file, during which nothing changes the
// import folder (the copies go to the data folder's tmp/attachments).
// Outside a scope every look-up lists its folder again.
class ImportAttachmentSourceScope {
public:
    ImportAttachmentSourceScope();
    ~ImportAttachmentSourceScope();
    ImportAttachmentSourceScope(const ImportAttachmentSourceScope&) = delete;
    ImportAttachmentSourceScope& operator=(const ImportAttachmentSourceScope&) = delete;

private:
    FolderEntriesIgnoringCase _entries;
    FolderEntriesIgnoringCase* _outer;
};
