// FacilityAttachmentIdRules.cpp
//
// The facility rules on attached documents (the site plan and the other
// boxes, the number of attachments, whether each file is in the data folder)
// and on its identification numbers (Dun & Bradstreet, NAICS, TRI, RMP and
// Utah's State ID, which must be unique across facilities).
#include <Poco/File.h>
#include <Poco/Path.h>

#include "database/DatabaseManager.h"
#include "records/EpcraFacility.h"
#include "util/ApplicationState.h"
#include "util/DataFolderPaths.h"
#include "util/NumberText.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"
#include "validation/FacilityRules.h"
#include "validation/FacilityValidationInfo.h"

namespace {

using Check = ValidationFieldChecks;
using Flags = DatabaseRecord::ValidationFlagValue;

// Names of longer than 150 bytes cannot be written into every submission archive.
constexpr size_t kLongestAttachmentFileName = 150;

// Poco can throw when it checks a path. Any exception here becomes "not present", so one bad name
// adds a missing-file error instead of stopping the whole validation.
bool FileExists(const Poco::Path& path)
{
    try {
        return Poco::File(path).exists();
    } catch (...) {
        return false;  // a name the file system refuses is a file that is not there
    }
}

// "UT" followed by six digits, letter case as given.
bool IsValidUtahStateId(const std::string& id)
{
    return id.size() == 8 && StringStartsWith(id, "UT") && IsIntegerString(id.substr(2), true, false, 19);
}

}  // namespace

// The count comes from the summary when one is given, because the revalidation path reads no
// attachment rows; otherwise it is the list's size. Each missing Rhode Island box is its own
// error, and fewer than three attachments is one more. For example, all three boxes checked but
// two files gives one error. Elsewhere a checked box only warns, and only when no attachment
// exists.
void FacilityRuleRun::ValidateSitePlanAndAttachmentCount()
{
    const int attachmentCount =
        _attachmentInfo ? _attachmentInfo->numAttachments : static_cast<int>(_facility.attachments.size());
    const bool rhodeIsland = StateIs("RI");
    SetField("");
    if (rhodeIsland && !_facility.sitePlanAttached)
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_RI_NO_SITE_PLAN);
    if (StateIs("AK") && !_facility.sitePlanAttached)
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_AK_NO_SITE_PLAN);
    if (rhodeIsland && !_facility.siteCoordAbbrevAttached)
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_RI_NO_COORD_ABBREV);
    if (rhodeIsland && !_facility.dikeDescriptionAttached)
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_RI_NO_DIKE_DESCRIPTION);
    if (rhodeIsland && attachmentCount < 3)
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_RI_REQUIRES_THREE_ATTACHMENTS);
    const bool anyBoxChecked =
        _facility.sitePlanAttached || _facility.siteCoordAbbrevAttached || _facility.dikeDescriptionAttached;
    if (!rhodeIsland && anyBoxChecked && attachmentCount == 0)
        AddProblem(Flags::MISSING_VALUE_WARNING, VPST_SITE_PLAN_CHECKED_BUT_NO_ATTACHMENTS);
}

// Each attachment's problems carry its index under the "attachments" submodule, but the field is
// cleared before adding, so they name no field. Existence is tested first, so a missing file with
// a long name gets only the missing error. The length is of the path's file-name part: 151 bytes
// warns, 150 does not.
void FacilityRuleRun::ValidateAttachmentFiles()
{
    _problem.submodule = "attachments";
    for (size_t i = 0; i < _facility.attachments.size(); ++i) {
        _problem.submoduleItemIndex = static_cast<int>(i);
        SetField("fileName");
        const Poco::Path path(AttachmentFilePath(_dataFolder, _facility.recordId, _facility.attachments[i].fileName),
                              Poco::Path::PATH_UNIX);
        if (!FileExists(path)) {
            SetField("");
            AddProblem(Flags::MISSING_VALUE_ERROR, VPST_ATTACHMENT_FILE_NOT_PRESENT);
        } else if (path.getFileName().size() > kLongestAttachmentFileName) {
            SetField("");
            AddProblem(Flags::INVALID_VALUE_WARNING, kAttachmentFileNameTooLongType);
        }
    }
    // The whole-database revalidation reads no attachment rows: one problem
    // stands for all the missing files it counted.
    if (_attachmentInfo && _attachmentInfo->numMissingFiles != 0) {
        // The summary problem is filed at index 0 whatever the missing files' positions.
        _problem.submoduleItemIndex = 0;
        SetField("");
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_ATTACHMENT_FILE_NOT_PRESENT);
    }
    // Without this reset the later groups would file their facility-level problems under
    // "attachments".
    ClearSubmodule();
}

// Each row's type is required. Type matches are case-insensitive, and a seen flag stays set once
// any row matches. Utah State ID rows are counted only when the state is UT, so they are neither
// format-checked nor looked up for duplicates elsewhere.
void FacilityRuleRun::ValidateFacilityIds()
{
    bool triSeen = false;
    bool dunAndBradstreetSeen = false;
    bool naicsSeen = false;
    bool rmpSeen = false;
    int utahStateIds = 0;

    _problem.submodule = "facilityIds";
    for (size_t i = 0; i < _facility.facilityIds.size(); ++i) {
        EpcraFacilityId& row = _facility.facilityIds[i];
        _problem.submoduleItemIndex = static_cast<int>(i);
        SetField("type");
        Check::AddValidationProblemsForString(_problems, Check::kRequired, _problem, row.type);

        const bool isNaics = StringsAreEqualCaseInsensitive(row.type, "NAICS");
        const bool isUtahStateId = StateIs("UT") && StringsAreEqualCaseInsensitive(row.type, "State ID");
        const bool idBlank = StringIsEmptyOrWhitespace(row.id);
        triSeen = triSeen || StringsAreEqualCaseInsensitive(row.type, "TRI");
        dunAndBradstreetSeen = dunAndBradstreetSeen || StringsAreEqualCaseInsensitive(row.type, "Dun & Bradstreet") ||
            StringsAreEqualCaseInsensitive(row.type, "Dun and Bradstreet");
        naicsSeen = naicsSeen || isNaics;
        if (isUtahStateId) {
            ++utahStateIds;
            if (!idBlank && !IsValidUtahStateId(row.id))
                AddProblem(Flags::INVALID_VALUE_ERROR, VPST_INVALID_UT_STATE_ID);
        }
        rmpSeen = rmpSeen || StringsAreEqualCaseInsensitive(row.type, "RMP");

        SetField("id");
        // Only the first matching branch runs. A non-blank NAICS id is looked up in the
        // application's NAICS list and only warns. A blank NAICS id is an error. A blank id
        // matches the Dun & Bradstreet branch only for that exact spelling and case. Every other
        // row gets the plain required check on its id.
        if (!idBlank && isNaics) {
            if (GetApplicationState().NaicsCodes().count(row.id) == 0)
                AddProblem(Flags::INVALID_VALUE_WARNING, VPST_BAD_NAICS_VALUE);
        } else if (idBlank && isNaics) {
            AddProblem(Flags::MISSING_VALUE_ERROR, VPST_EMPTY_NAICS_ID);
        } else if (idBlank && row.type == "Dun & Bradstreet") {
            AddProblem(Flags::MISSING_VALUE_ERROR, VPST_EMPTY_DUN_AND_BRADSTREET_ID);
        } else {
            Check::AddValidationProblemsForString(_problems, Check::kRequired, _problem, row.id);
        }

        // Another facility holding the same State ID is looked up in the
        // user's own database, whichever connection this validation reads.
        if (_validateChildren && isUtahStateId && !idBlank && !StringIsEmptyOrWhitespace(row.recordId) &&
            gDB.EpcrFacilityIdExistsInOtherRecord(gDB.db, "UT", row))
            AddProblem(Flags::INVALID_VALUE_ERROR, VPST_DUPLICATE_UT_STATE_ID);

        SetField("description");
    }
    ClearSubmodule();
    SetField("");

    // These follow the loop with no submodule and no field, so they are facility-level. Colorado
    // needs a TRI row when the first boolean state field is 1. Dun & Bradstreet is satisfied by
    // either spelling in any case. An RMP row is needed only when subjectToChemAccidentPrevention
    // is 1.
    if (StateIs("CO") && _facility.stateFieldsFacilities.boolValues[0] == 1 && !triSeen)
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_CO_TRI_REPORTER_BUT_NO_TRI_FACILITY_ID);
    if (StateIs("UT") && utahStateIds == 0)
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_MISSING_UT_STATE_ID);
    if (!dunAndBradstreetSeen)
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_NO_DUN_AND_BRADSTREET_FACILITY_ID);
    if (!naicsSeen)
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_NO_NAICS_FACILITY_ID);
    if (!rmpSeen && _facility.subjectToChemAccidentPrevention == 1)
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_NO_RMP_FACILITY_ID);
    ClearSubmodule();
}
