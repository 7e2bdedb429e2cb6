// EpcraFacilityCsv.cpp
//
// The facility side of the CSV file set: "Tier2Facilities.csv" (55 columns),
// "Tier2FacilityIDs.csv" and "Tier2Attachments.csv". The CSV import reads
// them back by these header names.
#include "records/EpcraFacility.h"

#include "export/ExportFiles.h"
#include "records/CsvExportLine.h"
#include "util/ApplicationState.h"

void EpcraFacility::WriteCsvHeader(CsvExportFiles& files)
{
    // Does nothing while the facilities file is not open.
    if (files.facilitiesFile.file == nullptr)
        return;
    // These names must stay aligned with the value order in WriteToCsvFile. The state-field names
    // from CsvStateFieldColumnNames follow StateLabelCode.
    WriteExportLine(files.facilitiesFile,
                    "RecordId,ReportYear,Name,Department,MaxNumOccupants,Notes,SameAsLastYear,LastModified,"
                    "Latitude,Longitude,AddressStreet,AddressCity,AddressState,AddressZip,County,FireDistrict,"
                    "MailingAddressStreet,MailingAddressCity,MailingAddressState,MailingAddressZip,"
                    "MailingAddressCountry,Manned,SubjectToAccidentPrevention,SubjectToEmergencyPlanning302,"
                    "SitePlanAttached,SafeguardsDescriptionAttached,SiteCoordinateAbbreviationsAttached,"
                    "ValidForSubmission,NameAndTitleOfCertifier,DateSigned,FeesTotal,StateLabelCode," +
                        CsvStateFieldColumnNames());
}

void EpcraFacility::WriteToCsvFile(CsvExportFiles& files)
{
    if (files.facilitiesFile.file == nullptr)
        return;
    // ReportYear comes from the application's data reporting year, not from the record. The same
    // text is reused at the end of StateLabelCode.
    const std::string year = std::to_string(GetApplicationState().DataReportingYear());
    CsvExportLine line;
    // Values follow the header order. SafeguardsDescriptionAttached carries
    // dikeDescriptionAttached. ValidForSubmission is "true" only when no bit of 0xFF00 is set in
    // validationFlags: 0x0004 gives true, 0x0104 gives false. StateLabelCode is the street-address
    // state followed directly by the year digits.
    line.Text(recordId)
        .Raw(year)
        .Text(facilityName)
        .Text(department)
        .Raw(GetCsvIntegerString(maxNumOccupants))
        .Text(notes)
        .Raw(GetCsvBooleanString(facilityInfoSameAsLastYear))
        .Date(lastModified)
        .Raw(GetCsvDoubleString(latLong.latitude, false))
        .Raw(GetCsvDoubleString(latLong.longitude, false))
        .Text(streetAddress.street)
        .Text(streetAddress.city)
        .Text(streetAddress.state)
        .Text(streetAddress.zipcode)
        .Text(county)
        .Text(fireDistrict)
        .Text(mailingAddress.street)
        .Text(mailingAddress.city)
        .Text(mailingAddress.state)
        .Text(mailingAddress.zipcode)
        .Text(mailingAddress.country)
        .Raw(GetCsvBooleanString(manned))
        .Raw(GetCsvBooleanString(subjectToChemAccidentPrevention))
        .Raw(GetCsvBooleanString(subjectToEmergencyPlanning302))
        .Raw(GetCsvBooleanString(sitePlanAttached))
        .Raw(GetCsvBooleanString(dikeDescriptionAttached))
        .Raw(GetCsvBooleanString(siteCoordAbbrevAttached))
        .Raw((validationFlags & 0xFF00) == 0 ? "true" : "false")
        .Text(nameAndTitleOfCertifier)
        .Date(dateSigned)
        .Raw(GetCsvDoubleString(feesTotal, true))
        .Text(streetAddress.state + year);
    // The state-field values come last, matching the trailing names CsvStateFieldColumnNames adds
    // to the header.
    AppendCsvStateFieldColumns(line, stateFieldsFacilities);
    line.WriteTo(files.facilitiesFile);
}

void EpcraFacilityId::WriteCsvHeader(CsvExportFiles& files)
{
    // The identifiers header is written only when that file is open.
    if (files.facilityIdsFile.file != nullptr)
        WriteExportLine(files.facilityIdsFile, "RecordId,FacilityRecordId,Id,Type,Description,LastModified");
}

void EpcraFacilityId::WriteToCsvFile(CsvExportFiles& files)
{
    if (files.facilityIdsFile.file == nullptr)
        return;
    // One line per identifier, in header order, with the owning facility's id in FacilityRecordId.
    CsvExportLine()
        .Text(recordId)
        .Text(parentRecordId)
        .Text(id)
        .Text(type)
        .Text(description)
        .Date(lastModified)
        .WriteTo(files.facilityIdsFile);
}

void EpcraAttachment::WriteCsvHeader(CsvExportFiles& files)
{
    // The attachments header is written only when that file is open.
    if (files.attachmentsFile.file != nullptr)
        WriteExportLine(files.attachmentsFile, "RecordId,FacilityRecordId,FileName");
}

void EpcraAttachment::WriteToCsvFile(CsvExportFiles& files)
{
    if (files.attachmentsFile.file == nullptr)
        return;
    // FileName is the facility id, a slash, then the file name: parent F1 and plan.pdf give
    // F1/plan.pdf.
    CsvExportLine()
        .Text(recordId)
        .Text(parentRecordId)
        .Text(parentRecordId + "/" + fileName)
        .WriteTo(files.attachmentsFile);
}
