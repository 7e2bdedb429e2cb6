// generate_database.cpp
//
// generate_database FOLDER [--facilities N] [--shared-contact]: writes the
// benchmarks' database (10,000 facilities with 100,000 chemicals and 20,000
// contacts, or N facilities with ten chemicals and two contacts each; with
// --shared-contact one contact more, linked to every facility) into FOLDER/data.db3,
// so that what two builds write from one large database can be compared
// (scripts/compare-outputs.py --data-folder FOLDER).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/BenchReferenceData.h"
#include "support/DatabaseGenerator.h"

int main(int argc, char** argv)
{
    GeneratedDatabaseSize size;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--facilities" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            size.facilities = std::atoi(argv[++i]);
            size.chemicals = size.facilities * 10;
            size.contacts = size.facilities * 2;
        } else if (argument == "--shared-contact") {
            size.sharedContact = true;
        } else if (folder.empty() && argument.rfind("--", 0) != 0) {
            folder = argument;
        } else {
            folder.clear();
            break;
        }
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: %s FOLDER [--facilities N] [--shared-contact]\n", argv[0]);
        return 2;
    }
    // The generator places facilities in real counties and lists real chemicals.
    LoadBenchReferenceData();
    const std::string status = GenerateDatabaseInFolder(folder, size);
    if (status != "ok") {
        std::fprintf(stderr, "generating the database failed: %s\n", status.c_str());
        return 1;
    }
    std::printf("%s/data.db3: %d facilities, %d chemicals, %d contacts%s\n", folder.c_str(), size.facilities,
                size.chemicals, size.contacts, size.sharedContact ? " and one shared by every facility" : "");
    return 0;
}
