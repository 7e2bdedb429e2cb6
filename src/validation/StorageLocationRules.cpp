// StorageLocationRules.cpp
//
// The rules of one storage location of a chemical: description, storage
// type, pressure and temperature unless the chemical is below the reporting
// thresholds, then the amount and its unit (pounds only in Alaska).
#include "records/EpcraChemical.h"

#include <limits>

#include "util/TextCompare.h"
#include "util/TextHelpers.h"
#include "validation/ValidationFieldChecks.h"

namespace {

using Checks = ValidationFieldChecks;

}  // namespace

void EpcraChemical::ValidateStorageLocation(EpcraStorageLocation& location, std::vector<ValidationProblem>& problems,
                                            ValidationProblem& problem, const char* state)
{
    // A null state becomes the empty code, which matches neither the Texas nor the Alaska rule
    // below.
    const std::string stateCode = state ? state : "";
    const double amount = location.amount.amount;
    const std::string& units = location.amount.unit;

    // A chemical below the reporting thresholds skips these four fields; only the amount and its
    // unit are checked then.
    if (!belowReportingThresholds) {
        // Texas wants a description even for confidential locations.
        const bool descriptionRequired = !confidentialStorageLocs || StringsAreEqualCaseInsensitive(stateCode, "TX");
        // Outside Texas, the description is optional only when the chemical's locations are
        // confidential.
        problem.fieldName = "locationDescription";
        Checks::AddValidationProblemsForString(problems, descriptionRequired ? Checks::kRequired : Checks::kOptional,
                                               problem, location.locationDescription);
        // Writing "confidential" into the description warns the user to tick the confidential box
        // instead; it is not checked once the box is ticked.
        if (!confidentialStorageLocs && StringContainsString(location.locationDescription, "confidential", false)) {
            problem.specialType = VPST_USE_CONFIDENTIAL_CHECK_BOX_INSTEAD_OF_STRING;
            Checks::AddValidationProblem(problems, problem, INVALID_VALUE_WARNING);
        }
        problem.fieldName = "storageType";
        Checks::AddValidationProblemsForString(problems, Checks::kRequired, problem, location.storageType);
        problem.fieldName = "pressure";
        Checks::AddValidationProblemsForString(problems, Checks::kRequired, problem, location.pressure);
        problem.fieldName = "temperature";
        Checks::AddValidationProblemsForString(problems, Checks::kRequired, problem, location.temperature);
    }

    problem.fieldName = "amount";
    // The amount is required only in Alaska, with the state code compared without regard to case;
    // elsewhere it is optional but still range-checked from 0 up.
    const bool amountRequired = strcmpnocase(stateCode.c_str(), "AK") == 0;
    Checks::AddValidationProblemsForNumber(problems, amountRequired ? Checks::kRequired : Checks::kOptional, problem,
                                           amount, 0, std::numeric_limits<double>::max(), true);
    // A zero amount gets its own error, and it is reported with an empty field name.
    if (amount == 0) {
        problem.fieldName.clear();
        problem.specialType = VPST_STORAGE_LOCATION_MAX_AMOUNT_CANNOT_BE_ZERO;
        problem.customText = "<b>Maximum Amount</b> must be greater than zero.";
        Checks::AddValidationProblem(problems, problem, INVALID_VALUE_ERROR);
    }

    // A unit is required once an amount is entered, that is, once the amount differs from
    // EMPTY_NUMERIC_VALUE.
    problem.fieldName = "amountUnits";
    Checks::AddValidationProblemsForString(
        problems, amount != EMPTY_NUMERIC_VALUE ? Checks::kRequired : Checks::kOptional, problem, units);
    // The state code must match "AK" exactly here. Any unit other than pounds, empty included, is
    // then an error. The unit itself is compared without regard to case.
    if (stateCode == "AK" && !StringsAreEqualCaseInsensitive(units, "pounds")) {
        problem.specialType = VPST_AK_STORAGE_LOCATION_UNITS_MUST_BE_POUNDS;
        Checks::AddValidationProblem(problems, problem, INVALID_VALUE_ERROR);
    }
}
