// ExportChecks.h
//
// Independent checks of exported files by tools this program did not write:
// xmllint for well-formed XML, Python's XML parser for the values it reads
// back, unzip, Python's zipfile and libzip's consistency check for archives,
// Python's csv module for CSV files whose every record must have the
// header's number of fields; unzip for the files of a grouped export.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "support/CheckedZipArchive.h"

namespace exportcheck {

inline std::string Quoted(const std::string& path)
{
    std::string out = "'";
    for (char c : path)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command of our own test; its exit status and output.
inline int Run(const std::string& command, std::string* output = nullptr)
{
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    const int status = ::pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool XmlIsWellFormed(const std::string& path, std::string* output)
{
    return Run("xmllint --noout " + Quoted(path), output) == 0;
}

// unzip -t, then Python's zipfile reading every entry back against its CRC,
// then libzip comparing every local header with its central directory entry.
inline bool ZipIsSound(const std::string& path, std::string* output)
{
    if (Run("unzip -t " + Quoted(path), output) != 0)
        return false;
    const std::string script = "import sys,zipfile\n"
                               "bad=zipfile.ZipFile(sys.argv[1]).testzip()\n"
                               "sys.exit('bad entry %s' % bad if bad else 0)\n";
    if (Run("python3 -c " + Quoted(script) + " " + Quoted(path), output) != 0)
        return false;
    const CheckedZipArchive checked(path);
    if (output)
        *output = checked.failure;
    return checked.archive != nullptr;
}

inline bool Unzip(const std::string& archive, const std::string& folder)
{
    return Run("unzip -o -q " + Quoted(archive) + " -d " + Quoted(folder)) == 0;
}

// Unzips the archive into archive + ".d" once libzip's consistency check has
// accepted it, and answers that folder.
inline std::string Unpacked(const std::string& archive)
{
    std::string output;
    EXPECT_TRUE(ZipIsSound(archive, &output)) << output;
    const std::string folder = archive + ".d";
    EXPECT_TRUE(Unzip(archive, folder));
    return folder;
}

// The number of records (header included) when every record has as many
// fields as the header; -1 (with the reason in output) otherwise.
inline int CsvRecordsWithConstantFields(const std::string& path, std::string* output)
{
    const std::string script = "import csv,sys\n"
                               "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='latin-1'),strict=True))\n"
                               "bad=[i for i,r in enumerate(rows) if len(r)!=len(rows[0])]\n"
                               "print(len(rows) if rows and not bad else 'bad rows %s' % bad)\n";
    std::string text;
    if (Run("python3 -c " + Quoted(script) + " " + Quoted(path), &text) != 0) {
        if (output)
            *output = text;
        return -1;
    }
    if (output)
        *output = text;
    return text.rfind("bad", 0) == 0 ? -1 : std::stoi(text);
}

// Writes the manifest into folder and runs the Python script over it, in one
// interpreter for a whole table of files; what it printed, a line each, or
// nothing when it failed (with its output in output).
inline bool RunScriptOverManifest(const std::string& script, const std::string& manifest, const std::string& folder,
                                  std::vector<std::string>& lines, std::string& output)
{
    const std::string file = folder + "/manifest";
    std::ofstream(file) << manifest;
    lines.clear();
    if (Run("python3 -c " + Quoted(script) + " " + Quoted(file), &output) != 0)
        return false;
    std::istringstream split(output);
    for (std::string line; std::getline(split, line);)
        lines.push_back(line);
    return true;
}

// Every attribute and non-blank text of an XML file as read back by Python's
// parser, one "path=value" or "path@attribute=value" per entry in document
// order; the path names the elements below the root, without namespaces.
inline std::vector<std::string> XmlEntries(const std::string& path)
{
    const std::string script = "import sys,xml.etree.ElementTree as ET\n"
                               "out=[]\n"
                               "def walk(e,p):\n"
                               "  out.extend(p+'@'+k+'='+v for k,v in e.attrib.items())\n"
                               "  if e.text and e.text.strip(): out.append(p+'='+e.text)\n"
                               "  for c in e: walk(c,p+'/'+c.tag.split('}')[-1])\n"
                               "for c in ET.parse(sys.argv[1]).getroot(): walk(c,c.tag.split('}')[-1])\n"
                               "sys.stdout.buffer.write('\\n'.join(out).encode('utf-8'))\n";
    std::string text;
    std::vector<std::string> entries;
    if (Run("python3 -c " + Quoted(script) + " " + Quoted(path), &text) != 0)
        return {"python3 could not parse " + path + ": " + text};
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        entries.push_back(line);
    return entries;
}

// Each group file of a grouped CSV export written into folder, in name
// order, as its name after the first "_" and the record ids of its main CSV
// file (their first column), e.g. "CO:FAC-CO NH:FAC-NH".
inline std::string GroupedFiles(const std::string& folder, const std::string& module)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".zip")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string groups;
    for (const std::string& name : names) {
        std::string text;
        EXPECT_EQ(Run("unzip -p " + Quoted(folder + "/" + name) +
                          (module == "facilities" ? " Tier2Facilities.csv" : " Tier2ChemicalInventory.csv"),
                      &text),
                  0)
            << name;
        std::istringstream main(text);
        std::string line;
        std::getline(main, line);  // the header
        std::string ids;
        while (std::getline(main, line))
            ids += (ids.empty() ? "" : ",") + line.substr(0, line.find(','));
        const std::string stem = fs::path(name).stem().string();
        groups += (groups.empty() ? "" : " ") + stem.substr(stem.find('_') + 1) + ":" + ids;
    }
    return groups;
}

}  // namespace exportcheck
