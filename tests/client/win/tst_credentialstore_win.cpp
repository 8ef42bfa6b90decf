/*
 * Google Test cases for CredentialStore on Windows Credential Manager. The fixture deletes the
 * generic credential of one fixed target before and after each test, so no record carries from one
 * test to the next. rawRecord bypasses CredentialStore and reads the record through CredReadW,
 * letting a test check the exact fields that write produced. CredentialPointer hands the block
 * back to CredFree when it goes out of scope.
 */
#include "credentialstore.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <wincred.h>

#include <memory>

namespace {

struct CredentialDeleter
{
    void operator()(CREDENTIALW* credential) const { CredFree(credential); }
};
using CredentialPointer = std::unique_ptr<CREDENTIALW, CredentialDeleter>;

class CredentialStoreTest : public testing::Test
{
protected:
    // The delete's result is ignored: when no record exists it simply fails, which leaves the
    // wanted empty state.
    void SetUp() override { CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0); }
    void TearDown() override { CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0); }

    CredentialPointer rawRecord() const
    {
        CREDENTIALW* credential = nullptr;
        // Returns null when there is no record or the read fails. Otherwise ownership passes to
        // the pointer, which frees the block.
        if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential))
            return nullptr;
        return CredentialPointer(credential);
    }

    const std::wstring target = L"KorvantaTessaline/credential-store-test";
};

TEST_F(CredentialStoreTest, MissingRecordReadsAsNothing)
{
    EXPECT_FALSE(CredentialStore::read(target).has_value());
}

TEST_F(CredentialStoreTest, RoundTripKeepsUserNameAndSecretBytes)
{
    // A password of UTF-16 text: its zero bytes must survive unchanged.
    const std::string secret("p\0w\0\xe9\0", 6);
    ASSERT_TRUE(CredentialStore::write(target, {L"kqkdrkmbm-jxgll", secret}));

    const auto record = CredentialStore::read(target);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->userName, L"kqkdrkmbm-jxgll");
    // std::string equality counts all six bytes, so a secret cut at the first zero byte would fail
    // here.
    EXPECT_EQ(record->secret, secret);
}

TEST_F(CredentialStoreTest, EmptyUserNameAndSecretRoundTrip)
{
    ASSERT_TRUE(CredentialStore::write(target, {L"", ""}));

    const auto record = CredentialStore::read(target);
    ASSERT_TRUE(record.has_value());
    // An empty user name and an empty secret must still yield a present record, not an empty
    // optional.
    EXPECT_TRUE(record->userName.empty());
    EXPECT_TRUE(record->secret.empty());
}

TEST_F(CredentialStoreTest, WriteReplacesTheEarlierRecord)
{
    ASSERT_TRUE(CredentialStore::write(target, {L"first", "first-password"}));
    ASSERT_TRUE(CredentialStore::write(target, {L"second", "second-password"}));

    const auto record = CredentialStore::read(target);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->userName, L"second");
    EXPECT_EQ(record->secret, "second-password");
}

TEST_F(CredentialStoreTest, RecordIsAGenericLocalMachineCredential)
{
    // Thirty-two bytes, so the blob size check below also shows that no terminator or padding is
    // added.
    const std::string password = "0123456789abcdefghijklmnopqrstuv";
    ASSERT_TRUE(CredentialStore::write(target, {L"kqkdrkmbm-jxgll", password}));

    const CredentialPointer record = rawRecord();
    ASSERT_NE(record, nullptr);
    // Flags 0, a generic type and local-machine persistence are what write must set. Comment,
    // alias and attributes must stay unset.
    EXPECT_EQ(record->Flags, 0u);
    EXPECT_EQ(record->Type, static_cast<DWORD>(CRED_TYPE_GENERIC));
    EXPECT_EQ(record->Persist, static_cast<DWORD>(CRED_PERSIST_LOCAL_MACHINE));
    EXPECT_EQ(std::wstring(record->TargetName), target);
    EXPECT_EQ(std::wstring(record->UserName), L"kqkdrkmbm-jxgll");
    EXPECT_EQ(record->Comment, nullptr);
    EXPECT_EQ(record->TargetAlias, nullptr);
    EXPECT_EQ(record->AttributeCount, 0u);
    EXPECT_EQ(record->Attributes, nullptr);
    ASSERT_EQ(record->CredentialBlobSize, password.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record->CredentialBlob),
                          record->CredentialBlobSize),
              password);
}

} // namespace
