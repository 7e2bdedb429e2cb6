// ImportRecognitionArchive.cpp
//
// Recognition of a zip or qvf archive from its central directory alone: the
// entries at the archive's root (or inside its one top folder) must make up
// one XML data-standard file, or one CSV or MER file set, with an optional
// "SitePlansTemp" attachments folder. Nothing is unpacked.
#include "import/ImportRecognition.h"

#include "app/InvoraApplication.h"
#include "util/TextCompare.h"
#include "util/ZipArchives.h"

namespace {

const char* const kXmlPlusOther = "The file cannot be imported because it contains an XML file plus at least one other file.";
const char* const kDifferingExtensions =
    "The file cannot be imported because it contains multiple files with differing extensions.";

// How an entry's extension combines with the kind the archive is about so
// far, for the pairings of two different kinds or of two XML files: an XML
// file may stand beside MER files (the archive is then about the XML file).
struct KindPairing {
    const char* firstKind;
    const char* extension;
    const char* combinedKind;  // null: the pairing refuses the archive
    const char* refusal;
};
const KindPairing kKindPairings[] = {
    {"xml", "mer", "xml", nullptr},
    {"mer", "xml", "xml", nullptr},
    {"xml", "xml", nullptr, kXmlPlusOther},
    {"xml", "csv", nullptr, kXmlPlusOther},
    {"csv", "xml", nullptr, kXmlPlusOther},
    {"csv", "mer", nullptr, kDifferingExtensions},
    {"mer", "csv", nullptr, kDifferingExtensions},
};

// Folds the entry's extension into the archive's kind; "" or the refusal.
std::string CombineKinds(std::string& firstKind, const std::string& extension)
{
    if (firstKind.empty()) {
        firstKind = extension;
        return "";
    }
    for (const KindPairing& pairing : kKindPairings) {
        if (firstKind != pairing.firstKind || extension != pairing.extension)
            continue;
        if (pairing.combinedKind == nullptr)
            return pairing.refusal;
        firstKind = pairing.combinedKind;
        return "";
    }
    return "";  // the same CSV or MER kind again
}

bool IsImportEntryExtension(const std::string& extension)
{
    return extension == "xml" || extension == "mer" || extension == "csv";
}

// True when every file of the level belongs to the other program's file set.
bool LevelIsQuentaFileSet(const ZipTreeElement& level)
{
    for (const ZipTreeElement& node : level.children)
        if (!node.isDirectory && !InvoraApplication::IsAQuentaImportFile(node.name))
            return false;
    return true;
}

// The rules for one file entry of the listed level; "" when it passes.
std::string ExamineFileEntry(const ZipTreeElement& level, const ZipTreeElement& node, ImportRecognitionState& state)
{
    const std::string fileName = CopyStringToLower(node.name);
    const ImportFileName name = SplitImportFileName(fileName);
    if (!IsImportEntryExtension(name.extension))
        return "The file cannot be imported because it contains a file with an unrecognized extension type, " +
            CopyStringToUpper(name.extension) + ".";
    if (name.extension == "xml" && name.baseName != "epcra_tier2_data")
        return "The file cannot be imported because it contains an XML file named " + fileName +
            ". The .xml file must be named epcra_tier2_data.xml.";
    std::string refusal = CombineKinds(state.firstKind, name.extension);
    if (!refusal.empty())
        return refusal;
    if (state.baseNamesSeen.count(name.baseName) != 0)
        return "The file cannot be imported because it contains multiple files with the same base name, " +
            name.baseName + ".";
    if (name.extension != "xml") {
        const int group = FindImportFileGroup(merCsvPrefixes, name.baseName);
        if (group >= 0 && !state.groupsFound.insert(group).second)
            return "The file set cannot be imported because it contains more than one file of the same type, " +
                name.baseName + ".";
        if (group < 0 && LevelIsQuentaFileSet(level))
            return "The file set cannot be imported because it appears to be compatible with Quenta Keeper, not "
                   "with Invora.";
        if (group < 0)
            return "The file set cannot be imported because it contains a file with an unrecognized base name, " +
                name.baseName + ".";
    }
    state.baseNamesSeen.insert(name.baseName);
    return "";
}

}  // namespace

std::string ExamineImportArchive(const std::string& path, const std::string& extension,
                                 ImportRecognitionState& state, std::string& description)
{
    ZipTreeElement root;
    // The listing's own message is not shown: every unreadable archive reads the same to the user.
    if (GetZipArchiveTree(path.c_str(), root) != "ok")
        return "The file is not a valid ZIP file.";
    // An archive made by zipping one folder holds its files inside that folder.
    const ZipTreeElement& level =
        root.children.size() == 1 && root.children[0].isDirectory ? root.children[0] : root;
    for (const ZipTreeElement& node : level.children) {
        if (node.isDirectory) {
            // An empty attachments folder brings nothing to copy, so it is not mentioned.
            if (StringsAreEqualCaseInsensitive(node.name, "SitePlansTemp") && !node.children.empty())
                state.attachments = true;
            continue;
        }
        std::string refusal = ExamineFileEntry(level, node, state);
        if (!refusal.empty())
            return refusal;
    }
    const std::string archiveKind = CopyStringToUpper(extension);
    if (state.firstKind == "csv" || state.firstKind == "mer")
        description = "Set of " + CopyStringToUpper(state.firstKind) + " files inside a " + archiveKind + " file";
    else if (state.firstKind == "xml")
        description = "XML file inside of a " + archiveKind + " file";
    return "";
}
