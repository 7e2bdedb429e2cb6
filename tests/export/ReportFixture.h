// ReportFixture.h
//
// A seeded record database for the report and map tests: builders of
// facilities, chemicals, contacts and phones stored through the records
// themselves, and a runner for the independent tools that check the files.
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "app/InvoraApplication.h"
#include "database/Cache.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraFacility.h"
#include "records/EpcraFacilityId.h"
#include "records/EpcraPhone.h"
#include "support/RecordDatabaseFixture.h"
#include "search/Search.h"

// Runs of blanks and line ends as single spaces, so that a text can be found
// whatever way the tool laid out the page.
inline std::string Flattened(const std::string& text)
{
    // A blank is added only when the result is non-empty and does not already end in a space, so
    // leading blanks are dropped and any run becomes one space; a trailing run is kept, e.g. "a \n
    // b\n" gives "a b ".
    std::string flat;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
        if (blank) {
            if (!flat.empty() && flat.back() != ' ')
                flat += ' ';
        } else {
            flat += c;
        }
    }
    return flat;
}

// Each test starts from the base record database with emptied caches and lists, default settings
// and initialized search; the static builders only fill records in memory, while Add, Link and
// AddPhone store them.
class ReportFixture : public RecordDatabaseFixture {
protected:
    void SetUp() override
    {
        RecordDatabaseFixture::SetUp();
        Cache::ClearCachesRelatedToModule("");
        // Emptied so no test sees facilities, contacts or chemicals listed by an earlier one.
        gQVF._listedFacilities.clear();
        gQVF._listedContacts.clear();
        gQVF._listedChemicals.clear();
        // The report follows the list's sort order, kept in the settings.
        gQVF.SetDefaultSettings();
        // Runs after the default settings are in place, against the base fixture's database; a
        // failure here ends SetUp.
        ASSERT_EQ(Search::InitializeSearch(gDB.db), "ok");
    }

    void TearDown() override
    {
        // Runs before the base TearDown, the reverse of the order in SetUp.
        Cache::ClearCachesRelatedToModule("");
        RecordDatabaseFixture::TearDown();
    }

    // Only id, name and state vary; street, city, zipcode and lastModified are the same for every
    // facility.
    static EpcraFacility Facility(const std::string& id, const std::string& name, const std::string& state)
    {
        EpcraFacility facility;
        facility.recordId = id;
        facility.facilityName = name;
        facility.streetAddress.street = "1 Main St";
        facility.streetAddress.city = "Springfield";
        facility.streetAddress.state = state;
        facility.streetAddress.zipcode = "77002";
        facility.lastModified = "2024-03-07 10:00:00.000";
        return facility;
    }

    // ehs is narrowed to int8_t, so pass small values; every chemical gets the same CAS number.
    static EpcraChemical Chemical(const std::string& id, const std::string& facilityId, const std::string& name,
                                  int ehs)
    {
        EpcraChemical chemical;
        chemical.recordId = id;
        chemical.parentRecordId = facilityId;
        chemical.chemName = name;
        chemical.casNumber = "7664-41-7";
        chemical.ehs = static_cast<int8_t>(ehs);
        chemical.pure = true;
        return chemical;
    }

    // An empty type leaves contactTypes empty rather than holding an empty entry.
    static EpcraContact Contact(const std::string& id, const std::string& first, const std::string& last,
                                const std::string& type)
    {
        EpcraContact contact;
        contact.recordId = id;
        contact.firstName = first;
        contact.lastName = last;
        contact.mailingAddress.state = "TX";
        if (!type.empty())
            contact.contactTypes.push_back(type);
        return contact;
    }

    // A failed ASSERT here returns only from Add, so the calling test keeps running; the table
    // name is streamed into the failure message.
    void Add(DatabaseRecord& record) { ASSERT_EQ(record.AddToDatabase(db), "ok") << record.GetTableName(); }

    // The link is stored at once, unlike the builders above.
    void Link(const std::string& linkId, const std::string& contactId, const std::string& facilityId)
    {
        EpcraContactLink link;
        link.linkId = linkId;
        link.contactRecordId = contactId;
        link.facilityRecordId = facilityId;
        Add(link);
    }

    void AddPhone(const std::string& id, const std::string& ownerId, const std::string& type, const std::string& number)
    {
        EpcraPhone phone;
        phone.recordId = id;
        phone.parentRecordId = ownerId;
        phone.phoneType = type;
        phone.phoneNumber = number;
        Add(phone);
    }

    // Standard output of a shell command and its exit status.
    static std::string Run(const std::string& command, int* exitStatus = nullptr)
    {
        std::string output;
        // If the pipe cannot be opened, the output is empty and exitStatus is left unchanged.
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return output;
        std::array<char, 4096> buffer;
        size_t read;
        // Reads in 4096-byte chunks until fread returns 0 at end of output or on error.
        while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            output.append(buffer.data(), read);
        const int status = pclose(pipe);
        if (exitStatus)
            *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return output;
    }
};
