// StateFieldColumns.h
//
// The state-field columns of a facility or a chemical read by their 1-based
// number, as the per-state rules name them ("text04", "bool07"). Both rule
// contexts read their record's columns through it.
#pragma once

#include <cstdint>
#include <string>

class EpcraStateFields;

class StateFieldColumns {
public:
    explicit StateFieldColumns(const EpcraStateFields& fields) : _fields(fields) {}

    const std::string& Text(int number) const;
    int8_t Bool(int number) const;
    double Number(int number) const;
    const std::string& Date(int number) const;
    bool TextIsEmpty(int number) const;

    // "text", 6 -> "text06".
    static std::string ColumnName(const char* kind, int number);

private:
    const EpcraStateFields& _fields;
};
