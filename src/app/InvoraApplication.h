// InvoraApplication.h
//
// The product's application object, the global gQVF: the state that outlives
// one AJAX operation, its start-up step and the operation entry. The frame
// sees it as a ProductApplication through gProductApplication.
#pragma once

#include "search/ListedRecord.h"
#include "util/CountyData.h"

#include <set>
#include <string>
#include <vector>

class GenericTreeElement;

// The frame's view of the product's application: only the shut-down hook.
class ProductApplication {
public:
    void ShutDown();
};

extern ProductApplication* gProductApplication;

class InvoraApplication : public ProductApplication {
public:
    InvoraApplication();
    InvoraApplication(const InvoraApplication&) = delete;
    InvoraApplication& operator=(const InvoraApplication&) = delete;

    // Start-up of the application object with the data folder; "ok" or the
    // message that stops start-up.
    std::string Init(const std::string& dataFolder);

    // Runs one AJAX operation named by segments[1] and appends its actions.
    void HandleAjaxRequest(const std::vector<std::string>& segments,
                           GenericTreeElement& request, GenericTreeElement& actions);

    // The reporting year of the data (2024 until the settings say otherwise).
    int GetDataReportingYear();

    // True for exactly "AK", "CT", "MA", "ME", "NH", "RI", "VT" and "GA".
    static bool IsNecState(const std::string& state);

    // The ASCII letters and digits of the text, lower-cased, in order.
    static std::string GetSimplifiedStringForImportAutoCorrect(const std::string& text);

    // The NAICS codes of "naics.txt" (filled at start-up).
    std::set<std::string> _naicsCodeSet;
    // County names and boundaries (filled at start-up).
    CountyInfo _countyInfo;
    // The facilities list: the current found set in list order, each with its
    // selected flag.
    std::vector<ListedRecord> _listedFacilities;
};

extern InvoraApplication gQVF;
