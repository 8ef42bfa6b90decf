// What the end-to-end run reads back inside Wine, where the shell cannot look:
//   probe credential TARGET   the generic credential's fields, as stored
//   probe clipboard           the text on the clipboard
#include <windows.h>

#include <wincred.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// The first call with length -1 returns the byte count including the terminating NUL, and the
// second fills the buffer. For L"ab", size is 3, and resize(2) drops the NUL, leaving "ab".
std::string utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.resize(size - 1);
    return result;
}

void printText(const char* field, const wchar_t* value)
{
    // A null field prints as (null), so an unset Comment stays distinct from an empty one.
    std::printf("%s=%s\n", field, value ? utf8(value).c_str() : "(null)");
}

// Printable ASCII as it is, any other byte as \xNN, so a NUL shows.
void printBlob(const BYTE* blob, DWORD size)
{
    std::printf("CredentialBlob=");
    for (DWORD i = 0; i < size; ++i) {
        // The space (0x20) is escaped too, so trailing spaces stay visible. For example, the bytes
        // 'p', 0 print as p\x00.
        if (blob[i] > 0x20 && blob[i] < 0x7f)
            std::putchar(blob[i]);
        else
            std::printf("\\x%02x", blob[i]);
    }
    std::putchar('\n');
}

int printCredential(const wchar_t* target)
{
    PCREDENTIALW credential = nullptr;
    // A missing record or failed read prints the error code and exits with 1.
    if (!CredReadW(target, CRED_TYPE_GENERIC, 0, &credential)) {
        std::printf("CredReadW failed with %lu\n", GetLastError());
        return 1;
    }
    std::printf("Type=%lu\n", credential->Type);
    std::printf("Flags=%lu\n", credential->Flags);
    printText("TargetName", credential->TargetName);
    printText("Comment", credential->Comment);
    std::printf("CredentialBlobSize=%lu\n", credential->CredentialBlobSize);
    printBlob(credential->CredentialBlob, credential->CredentialBlobSize);
    std::printf("Persist=%lu\n", credential->Persist);
    std::printf("AttributeCount=%lu\n", credential->AttributeCount);
    std::printf("Attributes=%s\n", credential->Attributes ? "(set)" : "(null)");
    printText("TargetAlias", credential->TargetAlias);
    printText("UserName", credential->UserName);
    // Freed only after every field is printed, because the strings point into this block.
    CredFree(credential);
    return 0;
}

int printClipboard()
{
    if (!OpenClipboard(nullptr)) {
        std::printf("OpenClipboard failed with %lu\n", GetLastError());
        return 1;
    }
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    // Locks only when Unicode text is present. A null lock result leaves text null and skips
    // printing.
    const auto* text = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    if (text) {
        std::printf("%s\n", utf8(text).c_str());
        GlobalUnlock(data);
    }
    CloseClipboard();
    // Exit 1 when the clipboard holds no Unicode text, 0 after printing it.
    return text ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wcscmp(argv[1], L"credential") == 0)
        return printCredential(argv[2]);
    if (argc == 2 && std::wcscmp(argv[1], L"clipboard") == 0)
        return printClipboard();
    // Any other argument pattern gets the usage line and exit 2, apart from the 1 used for a
    // failed lookup.
    std::fprintf(stderr, "usage: probe credential TARGET | probe clipboard\n");
    return 2;
}
