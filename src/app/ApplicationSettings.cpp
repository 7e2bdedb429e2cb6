// ApplicationSettings.cpp
//
// Defaults of the settings document and their merge with the stored row. A
// stored value of another kind is converted, never refused.
#include "app/ApplicationSettings.h"

#include "util/GenericTreeElement.h"
#include "util/NumberText.h"

namespace {

// Builds an object holding the given value under each of the three list names "facilities",
// "contacts" and "chemicals", so each list gets its own entry with the same default.
GenericTreeElement ListsObject(const GenericTreeElement& value)
{
    GenericTreeElement lists(GENERIC_TREE_OBJECT);
    for (const char* list : {"facilities", "contacts", "chemicals"})
        lists.SetObjectPropertyE(list, value);
    return lists;
}

}  // namespace

void SetDefaultSettingsTree(GenericTreeElement& settings)
{
    // A tree of any other kind is replaced by an empty object first, because the setters below
    // need an object to write into.
    if (settings.GetType() != GENERIC_TREE_OBJECT)
        settings = GenericTreeElement(GENERIC_TREE_OBJECT);

    GenericTreeElement pageSize;
    pageSize.SetInteger(50, true);
    settings.SetObjectPropertyE("pageSizes", ListsObject(pageSize));

    GenericTreeElement sort(GENERIC_TREE_OBJECT);
    sort.SetObjectPropertyS("field", "");
    sort.SetObjectPropertyS("direction", "");
    settings.SetObjectPropertyE("headingSortFields", ListsObject(sort));

    GenericTreeElement userSettings(GENERIC_TREE_OBJECT);
    userSettings.SetObjectPropertyS("hiAdminFieldsDisplay", "hidden");
    userSettings.SetObjectPropertyS("alAdminFieldsDisplay", "hidden");
    settings.SetObjectPropertyE("userSettings", userSettings);

    settings.SetObjectPropertyI("dataReportingYear", 2024);
    settings.SetObjectPropertyD("screenZoomLevel", 0.5);
    settings.SetObjectPropertyS("doNotShowAnnouncementAgainForVersion", "");
    settings.SetObjectPropertyB("databaseNeedsRevalidation", false);
    // A new identifier is made on every call; MergeStoredSettings puts the stored one back when
    // the stored row has one.
    settings.SetObjectPropertyS("installationGuid", GenerateRandomHexString(32));
}

bool MergeStoredSettings(GenericTreeElement& settings, const GenericTreeElement& stored)
{
    // Set when any key is absent. Absent keys keep whatever settings already held, so
    // SetDefaultSettingsTree is meant to run before this merge.
    bool missing = false;
    auto take = [&](const char* key, auto convert) {
        // A stored tree that is not an object counts as missing every key. All eight keep their
        // current values and the function returns true.
        if (stored.GetType() != GENERIC_TREE_OBJECT || !stored.HasObjectProperty(key)) {
            missing = true;
            return;
        }
        convert(key, stored.O(key));
    };
    auto whole = [&](const char* key, const GenericTreeElement& value) { settings.SetObjectPropertyE(key, value); };
    take("pageSizes", whole);
    take("headingSortFields", whole);
    take("userSettings", whole);
    // Each scalar is converted to its fixed kind rather than checked. For example, a stored
    // integer under "screenZoomLevel" is read with GetAsDouble and written back with
    // SetObjectPropertyD.
    take("dataReportingYear", [&](const char* key, const GenericTreeElement& value) {
        settings.SetObjectPropertyI(key, value.GetAsInteger());
    });
    take("screenZoomLevel", [&](const char* key, const GenericTreeElement& value) {
        settings.SetObjectPropertyD(key, value.GetAsDouble());
    });
    take("doNotShowAnnouncementAgainForVersion", [&](const char* key, const GenericTreeElement& value) {
        settings.SetObjectPropertyS(key, value.GetAsString(true));
    });
    take("databaseNeedsRevalidation", [&](const char* key, const GenericTreeElement& value) {
        settings.SetObjectPropertyB(key, value.GetAsBoolean());
    });
    take("installationGuid", [&](const char* key, const GenericTreeElement& value) {
        settings.SetObjectPropertyS(key, value.GetAsString(true));
    });
    return missing;
}
