// ResourceUpdates.cpp
//
// Checking and fetching the updated reference files of the configuration.
// The configuration comes from outside, so its entries are checked before
// anything is written: a name with a folder part or not among the reference
// files is refused, and a body whose digest differs is never stored.
#include "app/ResourceUpdates.h"

#include "app/DataFolderFiles.h"
#include "app/Downloads.h"
#include "app/ReferenceFiles.h"
#include "util/AtomicOutputFile.h"
#include "util/DataFolderPaths.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"

#include <Poco/DigestEngine.h>
#include <Poco/MD5Engine.h>

namespace {

// The text of a member, empty when it is missing.
std::string MemberText(const GenericTreeElement& entry, const char* key)
{
    // A missing member gives "", which the later checks then refuse: an empty name is not a
    // reference file, and an empty url or md5 fails the entry.
    return entry.HasObjectProperty(key) ? entry.O(key).GetAsString(false) : std::string();
}

// A missing or unreadable file does not match, so the entry goes on to a download.
bool StoredCopyMatches(const std::string& path, const std::string& md5)
{
    std::string bytes;
    return ReadWholeFile(path, bytes) && ComputeMd5Hex(bytes) == md5;
}

void ApplyResourceUpdate(const GenericTreeElement& entry, const std::string& dataFolder, bool download,
                         std::set<std::string>& verified)
{
    if (entry.GetType() != GENERIC_TREE_OBJECT) {
        PrintError("ApplyResourceUpdates() a resources entry is not an object");
        return;
    }
    const std::string file = MemberText(entry, "file");
    const std::string md5 = MemberText(entry, "md5");
    const std::string url = MemberText(entry, "url");
    // The name is checked first and by exact equality, so a name like "../naics.txt" or
    // "sub/urls.txt" is refused before any path is built.
    if (!IsUpdatableReferenceFileName(file)) {
        PrintError("ApplyResourceUpdates() refused the resource file name \"" + file +
                   "\": only the reference files can be updated");
        return;
    }
    // 32 characters is the length of the hexadecimal digest that ComputeMd5Hex produces.
    if (md5.size() != 32 || url.empty()) {
        PrintError("ApplyResourceUpdates() the entry for " + file + " lacks its md5 or url");
        return;
    }
    const std::string target = DataFolderFilePath(dataFolder, file);
    // A matching copy counts as verified even when download is false.
    if (StoredCopyMatches(target, md5)) {
        verified.insert(file);
        return;
    }
    if (!download)
        return;
    DataHolder holder;
    // A failed download is skipped without a message, and the file stays unverified.
    if (holder.DownloadFile(url, true, -1, nullptr) != "ok")
        return;
    const std::string body = holder.GetAsString();
    const std::string digest = ComputeMd5Hex(body);
    // The body is compared before it is written, so a copy with the wrong digest never replaces
    // the one in the data folder.
    if (digest != md5) {
        PrintError("ApplyResourceUpdates() the download of " + file + " has the digest " + digest + ", not " + md5 +
                   "; it is not stored");
        return;
    }
    const std::string status = WriteWholeFile(target, body);
    if (status != "ok") {
        PrintError("ApplyResourceUpdates() " + status);
        return;
    }
    verified.insert(file);
}

}  // namespace

std::string ComputeMd5Hex(const std::string& bytes)
{
    Poco::MD5Engine engine;
    engine.update(bytes.data(), static_cast<unsigned>(bytes.size()));
    return Poco::DigestEngine::digestToHex(engine.digest());
}

void ApplyResourceUpdates(const GenericTreeElement& config, const std::string& dataFolder, bool download,
                          std::set<std::string>& verified)
{
    // A configuration without "resources" verifies nothing and fetches nothing.
    if (!config.HasObjectProperty("resources"))
        return;
    const GenericTreeElement& resources = config.O("resources");
    for (int i = 0; i < resources.GetArraySize(); ++i)
        ApplyResourceUpdate(resources.GetArrayElement(i), dataFolder, download, verified);
}
