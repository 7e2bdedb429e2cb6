// DataStandardNamespace.h
//
// The namespace of the EPCRA Tier II XML data-standard file. The export writes
// it on the root element and the XML import accepts files that carry it, so
// both read this one constant.
#pragma once

constexpr char kDataStandardNamespaceUri[] = "https://invora.example/epcra_tier2/data_standard/v1";
static_assert(sizeof(kDataStandardNamespaceUri) - 1 == 51, "the namespace URI is 51 characters");
