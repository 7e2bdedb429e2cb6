// ImportSaxReader.h
//
// The reader of the XML data-standard file: the state of one parse (records
// in progress, element stack, counters), the SAX handler that fills those
// records and writes each one when its element ends, and the helpers the
// handler shares.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <Poco/Path.h>
#include <Poco/SAX/Locator.h>
#include <sqlite3.h>

#include "import/ImportProblemCategory.h"
#include "records/ImportProblemType.h"
#include "import/ImportSaxElementIds.h"
#include "records/XmlValueChecks.h"
#include "util/TextCompare.h"
#include "records/EpcraAddress.h"
#include "records/EpcraAmount.h"
#include "records/EpcraAttachment.h"
#include "records/EpcraChemical.h"
#include "records/EpcraComponentPercentage.h"
#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraDataset.h"
#include "records/EpcraFacility.h"
#include "records/EpcraFacilityId.h"
#include "records/EpcraLatLong.h"
#include "records/EpcraMixtureComponent.h"
#include "records/EpcraPhone.h"
#include "records/EpcraStorageLocation.h"

class TextFileObject;

// The element counts that the structural checks test (see ImportSaxElements.cpp).
enum SaxElementCounter : int {
    kSaxDatasets,
    kSaxFacilities,
    kSaxLatitudes,
    kSaxLongitudes,
    kSaxPhones,
    kSaxPhoneNumbers,
    kSaxPhoneTypes,
    kSaxStateFieldData,
    kSaxContactIds,
    kSaxChemicals,
    kSaxHazards,
    kSaxHazardCategories,
    kSaxHazardValues,
    kSaxStorageLocations,
    kSaxMixtureComponents,
    kSaxFacilityIds,
    kSaxFacilityIdIds,
    kSaxAttachments,
    kSaxAttachmentFileNames,
    kSaxContacts,
    kSaxContactTypes,
    kSaxCounterCount
};

// Everything one parse knows. ProcessImportFileWithSax owns it for the one
// file it reads and hands it to the content handler.
struct SaxReaderState {
    std::string filePath;
    // The open elements, outermost first: the first `depth` entries. Entries
    // past the depth keep their storage for the next element started there.
    struct OpenElement {
        SaxElement element = SaxElement::other;
        std::string otherName;  // the local name of an `other` element
    };
    std::vector<OpenElement> openElements;
    size_t depth = 0;
    Poco::Path attachmentCopyFolderPath;
    sqlite3* db = nullptr;                 // the staging database
    TextFileObject* outputFile = nullptr;  // the import log when it is open
    int bestDatasetYear = 0;
    int datasetYear = 0;  // the current dataset's report year as a number
    RecordIdLookup expectedContactRecordIds;
    int numDocumentEpcraTier2Dataset = 0;
    // The problems filed up to and with the root element: they belong to the
    // document, so a later dataset that replaces the staged content keeps them.
    std::vector<ImportProblemCategory> documentProblems;
    std::array<int, kSaxCounterCount> counters{};
    std::string lastProgressMessage;  // the counts repeat while contacts are read

    // Records in progress, each replaced when its element starts.
    EpcraDataset dataSet;
    EpcraFacility facility;
    EpcraStreetAddress streetAddress;
    EpcraMailingAddress mailingAddress;
    EpcraLatLong latLong;
    EpcraPhone phone;
    EpcraContactLink contactLink;
    EpcraFacilityId facilityId;
    EpcraAttachment attachment;
    EpcraChemical chemical;
    EpcraStorageLocation storageLocation;
    EpcraAmount amount;
    EpcraMixtureComponent mixtureComponent;
    EpcraComponentPercentage componentPercentage;
    EpcraContact contact;

    // Values of the element being assembled.
    std::string stateFieldName;
    std::string stateFieldValue;
    int hazardIndex = -1;  // EpcraChemical's index of the category read, -1 for none
    int hazardValue = 0;
    std::string contactType;
    std::string facilityOriginalId;  // the facility's id as the file wrote it
    RecordIdSet contactsOfFacility;  // the contacts the facility links, each once

    void ZeroCounters() { counters.fill(0); }
    // `otherName`: the local name of an element the reader does not know.
    void PushElement(SaxElement element, std::string_view otherName);
    void PopElement() { --depth; }
    void ClearElements() { depth = 0; }
    // The element on top of the stack (up 0), the one below it (up 1) or the
    // one below that (up 2); `other` when the stack is not that deep.
    SaxElement Ancestor(size_t up) const
    {
        return depth > up ? openElements[depth - 1 - up].element : SaxElement::other;
    }
    // Its local name; empty when the stack is not that deep.
    std::string AncestorName(size_t up) const;
    // The integer value of the current dataset's report year.
    int DatasetYear() const { return datasetYear; }
    // Records are written only for the best (latest) dataset seen so far.
    bool BestYearHolds() const { return DatasetYear() >= bestDatasetYear; }
};

// An element or attribute name as expat gives it with namespaces on:
// "namespace<TAB>local<TAB>prefix", "namespace<TAB>local" or "local".
struct SaxName {
    std::string_view uri;
    std::string_view local;
};
SaxName SplitSaxName(const char* name);

// The attributes of an element as expat gives them: name, value, name,
// value, ..., then a null pointer.
struct SaxAttributes {
    const char* const* pairs;
};

// The content handler: keeps the element stack, starts records, reads
// attributes and element text, checks child counts and completes records.
// The bad values the records meet are filed in the run at the parser's place.
class MySaxContentHandler : public XmlProblemSink {
public:
    explicit MySaxContentHandler(SaxReaderState& run) : _run(run) {}
    MySaxContentHandler(const MySaxContentHandler&) = delete;
    MySaxContentHandler& operator=(const MySaxContentHandler&) = delete;
    ~MySaxContentHandler() = default;

    // The parser's place, or null when unknown.
    void SetLocator(const Poco::XML::Locator* locator) { _locator = locator; }
    // The events of the parser (ImportSaxElements.cpp), the element already
    // known by number: `otherName` is the local name of an `other` element,
    // `uri` the namespace of the root element. Characters is given only the
    // text of the element on top of the stack that sets a field.
    void StartElement(SaxElement element, std::string_view otherName, std::string_view uri,
                      const char* const* attributes);
    void EndElement();
    void Characters(const char* text, int length);

    // Turns the collected text of the element on top of the stack into its
    // record field (ImportSaxText.cpp).
    void characters_complete();

    // Files a bad value a record met, at the parser's place in the file.
    void File(const std::string& message, ImportProblemType type) override;

    SaxReaderState& Run() const { return _run; }
    const Poco::XML::Locator* Locator() const { return _locator; }
    // Line and column of the parser's position, 0 when unknown.
    int Line() const;
    int Column() const;

private:
    // ImportSaxElements.cpp
    void StartRoot(std::string_view uri, const SaxAttributes& attributes);
    void StartDataset(const SaxAttributes& attributes);
    void StartContact();
    void StartComponentPercentage(const SaxAttributes& attributes);
    void StartElementAction(SaxElement element, std::string_view uri, const SaxAttributes& attributes);
    void CountElement(SaxElement element, bool atStart);
    void CheckElementCounts(SaxElement element);
    // ImportSaxCompletion.cpp
    void EndElementAction(SaxElement element);
    void EndFacility();
    void EndChemical();
    void EndContact();
    void EndPhone();
    void EndContactId();
    void EndAttachment();
    void EndFacilityId();
    // Inserts the record when the best-year rule holds; a failure is filed in
    // category 3 with the given text. True when it was written.
    bool Write(DatabaseRecord& record, const char* failure);

    SaxReaderState& _run;
    const Poco::XML::Locator* _locator = nullptr;
    std::string _text;
};

// Logs the message as an error and returns it unchanged; it is also written
// to the import log with the names of the open records and the locator's
// line and column, and, unless type is the log-only kImportProblemLogOnly,
// filed under its category. `locator` may be null.
std::string SaxPrintError(const SaxReaderState& run, std::string message, const Poco::XML::Locator* locator,
                          ImportProblemType type);

// Called when the root element has been read: the problems filed so far
// belong to the document and outlive the datasets.
void KeepDocumentProblems(SaxReaderState& run);

// Whether the element's text sets a field (ImportSaxText.cpp).
bool SaxElementHasText(SaxElement element);
// EpcraChemical::GetHazardIndex of the name, each distinct name matched once.
int SaxHazardIndex(const std::string& name);
// Starts a dataset of the file: a year above every earlier one discards what
// was staged and reported before it. Always "ok".
std::string SaxStartDataset(SaxReaderState& run, int year);
// True and value set when the element has the attribute (local name, exact);
// otherwise false, and a missing required attribute is filed in category 6.
bool GetSaxAttribute(const SaxReaderState& run, const SaxAttributes& attributes, const char* elementName,
                     const char* attributeName, std::string& value, const Poco::XML::Locator* locator, bool required);
// Registers a record's own identifier; id may be replaced. A problem is filed
// in the category the registration names.
void AddSaxUniqueId(const SaxReaderState& run, const char* prefix, std::string& id, const Poco::XML::Locator* locator);
// The progress message after every 100 facilities or contacts.
void UpdateSaxProgress(SaxReaderState& run);
