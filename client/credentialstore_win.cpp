/*
 * Keeps the credential as a generic Windows credential under the target name, with the user name
 * and the raw password bytes as its blob.
 */
#include "credentialstore.h"

#include <windows.h>

#include <wincred.h>

std::optional<CredentialStore::Record> CredentialStore::read(const std::wstring& target)
{
    PCREDENTIALW credential = nullptr;
    // CredReadW allocates the credential; its fields are copied into the record before CredFree
    // releases it.
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential))
        return std::nullopt;
    Record record;
    // The user name field may be null, and then the record's name stays empty.
    if (credential->UserName)
        record.userName = credential->UserName;
    record.secret.assign(reinterpret_cast<const char*>(credential->CredentialBlob),
                         credential->CredentialBlobSize);
    CredFree(credential);
    return record;
}

bool CredentialStore::write(const std::wstring& target, const Record& record)
{
    // The API takes non-const pointers but does not write through them.
    std::wstring targetName = target;
    std::wstring userName = record.userName;
    std::string secret = record.secret;

    CREDENTIALW credential;
    credential.Flags = 0;
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = targetName.data();
    credential.Comment = nullptr;
    credential.LastWritten = FILETIME{};
    credential.CredentialBlobSize = static_cast<DWORD>(secret.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(secret.data());
    // A write to an existing target of this type replaces that credential, and it persists on this
    // machine across logons.
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    credential.AttributeCount = 0;
    credential.Attributes = nullptr;
    credential.TargetAlias = nullptr;
    credential.UserName = userName.data();
    return CredWriteW(&credential, 0) != FALSE;
}
