#pragma once

#include <optional>
#include <string>

// The platform's store of the API credential, one record per target. Kept free
// of Qt so that the Windows build, which has no Qt, builds and tests it too.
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
