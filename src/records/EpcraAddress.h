// EpcraAddress.h
//
// The street address of a facility and the mailing address of a facility or
// contact: parts without a table, stored in the columns of the record that
// embeds them.
#pragma once

#include "records/DatabaseRecord.h"

class EpcraStreetAddress : public DatabaseRecord {
public:
    EpcraStreetAddress() = default;

    void GetAsJson(GenericTreeElement& node) override;
    void SetFromJson(GenericTreeElement& node) override;
    DatabaseRecord* Generate() override { return new EpcraStreetAddress(); }
    // True when every member is empty or only spaces and tabs.
    bool IsEmpty() const override;

    std::string street;
    std::string city;
    std::string state;
    std::string zipcode;
};

class EpcraMailingAddress : public EpcraStreetAddress {
public:
    EpcraMailingAddress() = default;

    void GetAsJson(GenericTreeElement& node) override;
    void SetFromJson(GenericTreeElement& node) override;
    DatabaseRecord* Generate() override { return new EpcraMailingAddress(); }
    bool IsEmpty() const override;
    // Byte-for-byte equality of the five members.
    bool Equals(const EpcraMailingAddress& other) const;

    std::string country;
};
