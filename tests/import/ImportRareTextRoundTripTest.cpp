// ImportRareTextRoundTripTest.cpp
//
// Texts with rare characters at rare places, exported by the server as the
// XML archive and as the CSV file set and imported into an empty data
// folder: every character that ends a line, alone and at either end, a quote
// at the start, at the end and alone, commas, white space around a value and
// text beyond ASCII. Each comes back as stored, or as the format and the
// import's cleaning of that field say it must.
#include "ImportEndToEndFixture.h"

#include "support/Seed.h"

namespace importe2e {
namespace {

struct RareText {
    std::string stored;
    std::string csv;  // as read back from the CSV file set
    std::string xml;  // as read back from the data-standard file
};

// Facility notes keep their lines: a line may end in LF, CR LF, LF CR or CR.
// The CSV set's reader takes each of those for one line end, written LF; it
// passes over blank lines within a value and reads a TAB as a space, and it
// reads a value that begins and ends with a quote without those quotes, as
// files that quote their values twice must read (so a value of one quote
// reads empty). An XML reader turns CR LF into LF and any other CR into LF,
// so LF CR is two line ends there. Both imports trim white space and line
// ends from the value's ends.
const RareText kNotes[] = {
    {"a,b", "a,b", "a,b"},
    {"one\ntwo", "one\ntwo", "one\ntwo"},
    {"one\r\ntwo", "one\ntwo", "one\ntwo"},
    {"one\rtwo", "one\ntwo", "one\ntwo"},
    {"one\n\rtwo", "one\ntwo", "one\n\ntwo"},
    {"one\n\ntwo", "one\ntwo", "one\n\ntwo"},
    {"\"quoted\" start", "\"quoted\" start", "\"quoted\" start"},
    {"end \"quoted\"", "end \"quoted\"", "end \"quoted\""},
    {"say \"hi\", then\ngo", "say \"hi\", then\ngo", "say \"hi\", then\ngo"},
    {"tab\there", "tab here", "tab\there"},
    {"Cr\xC3\xA8me \xE2\x80\x9C" "br\xC3\xBBl\xC3\xA9\x65\xE2\x80\x9D \xC2\xA9", "Cr\xC3\xA8me \xE2\x80\x9C" "br\xC3\xBBl\xC3\xA9\x65\xE2\x80\x9D \xC2\xA9",
     "Cr\xC3\xA8me \xE2\x80\x9C" "br\xC3\xBBl\xC3\xA9\x65\xE2\x80\x9D \xC2\xA9"},
    {"<a & b> 'c'", "<a & b> 'c'", "<a & b> 'c'"},
    {" padded ", "padded", "padded"},
    {"\nfirst", "first", "first"},
    {"last\n", "last", "last"},
    {"\r\nboth\r\n", "both", "both"},
    {"\"", "", "\""},
    {"\"whole\"", "whole", "\"whole\""},
    {",", ",", ","},
    {"\"\"", "", "\"\""},
};

// The text with its line ends and TABs spelled out, for messages.
std::string Visible(const std::string& text)
{
    std::string shown;
    for (char c : text)
        shown += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : c == '\t' ? std::string("\\t")
                                                                                               : std::string(1, c);
    return shown;
}

class ImportRareTextRoundTrip : public ::testing::Test {
protected:
    static std::string FacilityId(size_t i)
    {
        char id[32];
        std::snprintf(id, sizeof id, "FAVR2024ZZ%010zu", i + 1);
        return id;
    }
};

TEST_F(ImportRareTextRoundTrip, EachTextComesBackAsItsFormatAndFieldSay)
{
    TempFolder out;
    ImportingServer source;
    seed::File(source.DataFile(), [](sqlite3* db) {
        for (size_t i = 0; i < std::size(kNotes); ++i) {
            seed::Facility(db, FacilityId(i), "TX");
            sqlite3_stmt* stmt = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE Facilities SET notes = ? WHERE recordId = ?", -1, &stmt, nullptr),
                      SQLITE_OK);
            sqlite3_bind_text(stmt, 1, kNotes[i].stored.data(), static_cast<int>(kNotes[i].stored.size()),
                              SQLITE_TRANSIENT);
            const std::string id = FacilityId(i);
            sqlite3_bind_text(stmt, 2, id.c_str(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
            sqlite3_finalize(stmt);
        }
    });
    source.Start();
    for (const char* type : {"csv", "xml"}) {
        SCOPED_TRACE(type);
        const std::string archive = out.path + "/" + type + ".zip";
        source.Export(archive, type);
        ImportingServer target;
        target.Start();
        target.ImportWhole(archive);
        for (size_t i = 0; i < std::size(kNotes); ++i) {
            const std::string expected = std::string(type) == "csv" ? kNotes[i].csv : kNotes[i].xml;
            EXPECT_EQ(Visible(target.Query("SELECT notes FROM Facilities WHERE recordId = '" + FacilityId(i) + "'")),
                      Visible(expected))
                << "stored as " << Visible(kNotes[i].stored);
        }
    }
}

}  // namespace
}  // namespace importe2e
