#pragma once

#include <optional>
#include <string>

// The platform's store of the API credential, one record per target. A thin
// layer over the platform's C interface, free of Qt, so that its Windows test
// is a plain GoogleTest program like the service's.
class CredentialStore
{
public:
    struct Record
    {
        std::wstring userName;
        // The password's bytes, stored and read back unchanged.
        std::string secret;
    };

    // The record stored under the target, or nothing when there is none or
    // the store cannot be read.
    static std::optional<Record> read(const std::wstring& target);
    // Stores the record under the target, replacing any earlier one; false
    // when the platform refuses it.
    static bool write(const std::wstring& target, const Record& record);
};
