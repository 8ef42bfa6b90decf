// Stands in for the Windows firewall tool, whose Wine version is a stub: it
// lists the clinic's firewall rule when asked for exactly that rule, as netsh
// does when the installer has added it, and finds nothing otherwise.
#include <cstdio>
#include <cwchar>

namespace {

const wchar_t* const expected[] = {L"advfirewall", L"firewall", L"show", L"rule",
                                   L"name=Korvanta Tessaline PC"};
constexpr int expectedCount = sizeof(expected) / sizeof(expected[0]);

bool asksForTheRule(int argc, wchar_t** argv)
{
    if (argc != expectedCount + 1)
        return false;
    for (int i = 0; i < expectedCount; ++i) {
        if (std::wcscmp(argv[i + 1], expected[i]) != 0)
            return false;
    }
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (!asksForTheRule(argc, argv)) {
        std::printf("No rules match the specified criteria.\n");
        return 1;
    }
    std::printf("\nRule Name:                            Korvanta Tessaline PC\n"
                "----------------------------------------------------------------------\n"
                "Enabled:                              Yes\n"
                "Direction:                            In\n"
                "Profiles:                             Domain,Private\n"
                "Action:                               Allow\n"
                "\nOk.\n\n");
    return 0;
}
