// ImportProblemCategory.h
//
// The problems found while reading an import file, grouped by category: each
// category keeps its first problems and counts the ones beyond them.
#pragma once

#include <string>
#include <vector>

class GenericTreeElement;

// One reported problem: an HTML fragment and where in the file it was found
// (0 or less when unknown).
class ImportProblem {
public:
    std::string text;
    int lineNumber = 0;
    int columnNumber = 0;
};

class ImportProblemCategory {
public:
    int type = 0;  // the category number, equal to its place in the list
    bool isError = false;
    std::string description;
    std::vector<ImportProblem> problems;
    int overflowCount = 0;  // problems that arrived after the kept ones

    // {"type", "description", "isError", "problems": [{"text", "lineNumber",
    // "columnNumber"}], "overflowCount"}.
    void GetAsJson(GenericTreeElement& out) const;
};
