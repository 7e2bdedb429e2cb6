// ExportFiles.cpp
//
// The CSV file set of an export and the two helpers that write and close
// every export file. A write error is kept on the stream and reported when
// the file is closed, so an export never answers "ok" with a short file.
#include "export/ExportFiles.h"

#include <cerrno>
#include <cstring>
#include <future>

#include "export/ExportArchive.h"
#include "records/EpcraAttachment.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraFacility.h"
#include "records/EpcraFacilityId.h"
#include "records/EpcraMixtureComponent.h"
#include "records/EpcraPhone.h"
#include "records/EpcraStorageLocation.h"
#include "util/Log.h"

void UseLargeWriteBuffer(TextFileObject& file)
{
    // Export files run to hundreds of megabytes in short lines; a buffer of
    // 64 KiB turns millions of small writes into a few thousand. More would
    // only add memory: an archive entry gathers its bytes into deflate
    // chunks behind the buffer anyway, and a CSV set has nine of them.
    if (file.file != nullptr)
        std::setvbuf(file.file, nullptr, _IOFBF, 64 * 1024);
}

void WriteExportLine(TextFileObject& file, const std::string& line)
{
    if (file.file == nullptr)
        return;
    // One thread at a time writes an export file: the stream's lock is skipped.
    fwrite_unlocked(line.data(), 1, line.size(), file.file);
    fputc_unlocked('\n', file.file);
}

std::string CloseExportFile(TextFileObject& file, const std::string& path)
{
    if (file.file == nullptr)
        return "ok";
    FILE* stream = file.file;
    file.file = nullptr;
    const bool writeFailed = std::fflush(stream) != 0 || std::ferror(stream) != 0;
    const int savedErrno = errno;
    const bool closeFailed = std::fclose(stream) != 0;
    if (writeFailed || closeFailed)
        return PrintError("CloseExportFile() could not write the export file " + path + ": " +
                          std::strerror(writeFailed ? savedErrno : errno));
    return "ok";
}

namespace {

enum class CsvModules { all, notChemicals, notContacts };

struct CsvFileEntry {
    TextFileObject CsvExportFiles::*member;
    const char* fileName;
    CsvModules openedFor;
};

// The nine files in their order; "contacts" keeps only the contact and phone
// files, "chemicals" only the chemical files, any other module all nine.
const CsvFileEntry kCsvFiles[] = {
    {&CsvExportFiles::facilitiesFile, "Tier2Facilities.csv", CsvModules::all},
    {&CsvExportFiles::facilityIdsFile, "Tier2FacilityIDs.csv", CsvModules::all},
    {&CsvExportFiles::attachmentsFile, "Tier2Attachments.csv", CsvModules::all},
    {&CsvExportFiles::contactsFile, "Tier2Contacts.csv", CsvModules::notChemicals},
    {&CsvExportFiles::contactLinksFile, "Tier2ContactsLink.csv", CsvModules::all},
    {&CsvExportFiles::phonesFile, "Tier2Phones.csv", CsvModules::notChemicals},
    {&CsvExportFiles::chemicalsFile, "Tier2ChemicalInventory.csv", CsvModules::notContacts},
    {&CsvExportFiles::storageLocationsFile, "Tier2StorageLocations.csv", CsvModules::notContacts},
    {&CsvExportFiles::mixtureComponentsFile, "Tier2MixtureComponents.csv", CsvModules::notContacts},
};

bool ModuleOpens(const std::string& module, CsvModules openedFor)
{
    if (module == "contacts")
        return openedFor == CsvModules::notChemicals;
    if (module == "chemicals")
        return openedFor == CsvModules::notContacts;
    return true;
}

}  // namespace

std::string CsvExportFiles::Open(Poco::Path folder, const std::string& module)
{
    folder.makeDirectory();
    return OpenEach(module, [&folder](const std::string& name, TextFileObject& file) -> std::string {
        const Poco::Path path(folder, name);
        file.Open(path, "w");
        if (file.file == nullptr)
            return PrintError("could not create the file " + path.toString());
        return "ok";
    });
}

std::string CsvExportFiles::Open(ExportArchive& archive, const std::string& module)
{
    return OpenEach(module, [&archive](const std::string& name, TextFileObject& file) {
        return archive.OpenEntry(name, file);
    });
}

std::string CsvExportFiles::OpenEach(
    const std::string& module, const std::function<std::string(const std::string& name, TextFileObject& file)>& opener)
{
    for (const CsvFileEntry& entry : kCsvFiles) {
        if (!ModuleOpens(module, entry.openedFor))
            continue;
        TextFileObject& file = this->*entry.member;
        const std::string status = opener(entry.fileName, file);
        if (status != "ok")
            return status;
        UseLargeWriteBuffer(file);
        _opened.emplace_back(&file, entry.fileName);
    }
    EpcraFacility().WriteCsvHeader(*this);
    EpcraFacilityId().WriteCsvHeader(*this);
    EpcraAttachment().WriteCsvHeader(*this);
    EpcraContact().WriteCsvHeader(*this);
    EpcraContactLink().WriteCsvHeader(*this);
    EpcraPhone().WriteCsvHeader(*this);
    EpcraChemical().WriteCsvHeader(*this);
    EpcraStorageLocation().WriteCsvHeader(*this);
    EpcraMixtureComponent().WriteCsvHeader(*this);
    return "ok";
}

std::string CsvExportFiles::Close(bool sideBySide)
{
    // Closing an archive entry waits for its last chunk to be deflated;
    // closed at once, the files' last chunks are deflated side by side
    // rather than one after another. Each file is closed on one thread.
    std::vector<std::future<std::string>> closes;
    const std::launch launch = sideBySide ? std::launch::async : std::launch::deferred;
    for (auto it = _opened.rbegin(); it != _opened.rend(); ++it)
        closes.push_back(
            std::async(launch, [&file = *it->first, &path = it->second] { return CloseExportFile(file, path); }));
    std::string result = "ok";
    for (std::future<std::string>& close : closes) {
        const std::string status = close.get();
        if (result == "ok")
            result = status;
    }
    _opened.clear();
    return result;
}
