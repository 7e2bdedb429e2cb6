// auto_correct.cpp
//
// Corrects 300,000 imported storage types (menu items, letter codes, case and
// punctuation variants, custom values) through ImportAutoCorrectStorageType
// and 300,000 typed amounts through AutoCorrectInputValue, beside the bare
// way (a hash lookup of precomputed answers; a trim and strtod), checks both
// gave the same values, and prints both rates and the ratios.
#include "app/InvoraApplication.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/BenchTiming.h"
#include "util/TextHelpers.h"
#include "support/BenchScale.h"

namespace {

const int kValues = BenchCount(300000, 1000);

const char* const kStorageTypes[] = {
    "Steel drum",
    "d",
    "STEEL DRUM",
    "above-ground tank",
    "Tote bin",
    "q",
    "Plastic bottles or jugs",
    "fiber drum",
    "Custom vessel",
    "Cylinder",
    "tank inside bldg",
    "r",
};

const char* const kAmounts[] = {" 42 ", "1,250.50", "17", "0.5", "+300", "9000", "12.000", " 7.25"};

}  // namespace

int main()
{
    std::vector<std::string> storageTypes;
    std::vector<std::string> amounts;
    for (int i = 0; i < kValues; ++i) {
        storageTypes.push_back(kStorageTypes[i % std::size(kStorageTypes)]);
        amounts.push_back(kAmounts[i % std::size(kAmounts)]);
    }

    // The bare way knows every answer in advance: one hash lookup a value.
    std::unordered_map<std::string, std::string> answers;
    for (const char* type : kStorageTypes)
        answers[type] = InvoraApplication::ImportAutoCorrectStorageType(type);

    std::vector<std::string> ours, bare;
    ours.reserve(kValues);
    bare.reserve(kValues);
    const double oursStorage = Seconds([&] {
        for (const std::string& type : storageTypes)
            ours.push_back(InvoraApplication::ImportAutoCorrectStorageType(type));
    });
    const double bareStorage = Seconds([&] {
        for (const std::string& type : storageTypes)
            bare.push_back(answers.at(type));
    });
    if (ours != bare) {
        std::fprintf(stderr, "storage types differ\n");
        return 1;
    }

    std::vector<double> oursNumbers, bareNumbers;
    oursNumbers.reserve(kValues);
    bareNumbers.reserve(kValues);
    const double oursAmounts = Seconds([&] {
        for (const std::string& amount : amounts) {
            std::string message;
            const std::string corrected = InvoraApplication::AutoCorrectInputValue(
                "chemicals", "maxAmount", "", DatabaseRecord::kFieldNumeric, amount, message);
            oursNumbers.push_back(std::strtod(corrected.c_str(), nullptr));
        }
    });
    const double bareAmounts = Seconds([&] {
        for (const std::string& amount : amounts) {
            std::string compact = CopyAndTrimString(amount);
            compact.erase(std::remove(compact.begin(), compact.end(), ','), compact.end());
            bareNumbers.push_back(std::strtod(compact.c_str(), nullptr));
        }
    });
    if (oursNumbers != bareNumbers) {
        std::fprintf(stderr, "amounts differ\n");
        return 1;
    }

    std::printf("storage types: %.0f values/s, bare lookup %.0f values/s, ratio %.2f\n", kValues / oursStorage,
                kValues / bareStorage, oursStorage / bareStorage);
    std::printf("typed amounts: %.0f values/s, bare trim+strtod %.0f values/s, ratio %.2f\n", kValues / oursAmounts,
                kValues / bareAmounts, oursAmounts / bareAmounts);
    return 0;
}
