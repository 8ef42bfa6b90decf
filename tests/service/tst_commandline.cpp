/*
 * Checks the service's command-line helpers through table-driven cases: which arguments choose
 * terminate mode, how an executable path is cut to the service's working directory, how an
 * argument is read as a process id, and how the terminate command line is built. Each
 * parameterised suite gets its case names from the rows' `name` fields through CaseName.
 */
#include "commandline.h"

#include "casename.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ModeCase
{
    const char* name;
    // The arguments that follow the program name; terminateMode is the answer expected for them.
    std::vector<const char*> arguments;
    bool terminateMode;
};

class CommandLineModeTest : public testing::TestWithParam<ModeCase>
{
};

TEST_P(CommandLineModeTest, ChoosesTheMode)
{
    // A program name goes first so that the helper sees argv as main would; for example
    // {"--terminate", "812"} becomes argc 3.
    std::vector<const char*> argv{"svc.exe"};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    EXPECT_EQ(isTerminateCommandLine(static_cast<int>(argv.size()), argv.data()),
              GetParam().terminateMode);
}

// Taken together the rows require exactly two arguments after the program, the first exactly
// "--terminate" in lower case and the second any text at all.
INSTANTIATE_TEST_SUITE_P(
    Rules, CommandLineModeTest,
    testing::Values(ModeCase{"TerminateWithNumber", {"--terminate", "812"}, true},
                    ModeCase{"TerminateWithAnyText", {"--terminate", "abc"}, true},
                    ModeCase{"NoArguments", {}, false},
                    ModeCase{"TerminateAlone", {"--terminate"}, false},
                    ModeCase{"TerminateWithTwoMore", {"--terminate", "812", "9"}, false},
                    ModeCase{"TerminateInCapitals", {"--TERMINATE", "812"}, false},
                    ModeCase{"TerminateWithSuffix", {"--terminatex", "812"}, false},
                    ModeCase{"OtherOption", {"--install", "812"}, false}),
    CaseName());

struct PathCase
{
    const char* name;
    const wchar_t* executable;
    const wchar_t* workingDirectory;
};

class WorkingDirectoryTest : public testing::TestWithParam<PathCase>
{
};

TEST_P(WorkingDirectoryTest, IsTheFolderAboveTheExecutables)
{
    std::wstring path = GetParam().executable;
    // The helper writes into the string's own buffer; EXPECT_STREQ compares through c_str, so it
    // stops at the first terminator written, whatever the string's size remains.
    cutToServiceWorkingDirectory(path.data());
    EXPECT_STREQ(path.c_str(), GetParam().workingDirectory);
}

// The cut drops the file and its folder, as in "X:\Programs\Service\svc.exe" to "X:\Programs";
// with one backslash only the file goes ("X:\svc.exe" to "X:"), and a path without any backslash,
// or an empty one, comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cuts, WorkingDirectoryTest,
    testing::Values(PathCase{"NestedFolder", L"X:\\Programs\\Service\\svc.exe", L"X:\\Programs"},
                    PathCase{"DriveRoot", L"X:\\svc.exe", L"X:"},
                    PathCase{"OneFolder", L"X:\\Service\\svc.exe", L"X:"},
                    PathCase{"Blanks", L"C:\\Program Files\\Korvanta\\service\\svc.exe",
                             L"C:\\Program Files\\Korvanta"},
                    PathCase{"NoBackslash", L"svc.exe", L"svc.exe"}, PathCase{"Empty", L"", L""}),
    CaseName());

struct ProcessIdCase
{
    const char* name;
    const char* argument;
    DWORD processId;
};

class ProcessIdTest : public testing::TestWithParam<ProcessIdCase>
{
};

TEST_P(ProcessIdTest, ReadsLikeAtol)
{
    // The rows follow atol: leading blanks and a sign are skipped, reading stops at the first
    // non-digit, and a negative number wraps to DWORD, so "-1" gives ATTACH_PARENT_PROCESS and "
    // -2" gives 0xFFFFFFFE.
    EXPECT_EQ(processIdFromArgument(GetParam().argument), GetParam().processId);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ProcessIdTest,
    testing::Values(ProcessIdCase{"Decimal", "812", 812}, ProcessIdCase{"NotANumber", "abc", 0},
                    ProcessIdCase{"MinusOneIsAttachParentProcess", "-1", ATTACH_PARENT_PROCESS},
                    ProcessIdCase{"LeadingBlanks", "  \t42", 42},
                    ProcessIdCase{"PlusSign", "+7", 7},
                    ProcessIdCase{"StopsAtFirstNonDigit", "12abc", 12},
                    ProcessIdCase{"BlankBeforeSign", " -2", 0xFFFFFFFE},
                    ProcessIdCase{"Empty", "", 0}),
    CaseName());

struct TerminateLineCase
{
    const char* name;
    std::wstring executable;
    DWORD processId;
    std::wstring commandLine;
};

class TerminateCommandLineTest : public testing::TestWithParam<TerminateLineCase>
{
};

TEST_P(TerminateCommandLineTest, QuotesThePathAndAppendsTheId)
{
    // Only the result's text member is compared.
    EXPECT_EQ(terminateCommandLine(GetParam().executable.c_str(), GetParam().processId).text,
              GetParam().commandLine);
}

// GetModuleFileNameW gives at most MAX_PATH - 1 characters.
const std::wstring kLongestPath = L"C:\\" + std::wstring(MAX_PATH - 4, L'x');

// The last row is the longest line the builder has to hold: a 259-character path, two quotes, the
// 13 characters of " --terminate " and 10 digits, 284 characters in all.
INSTANTIATE_TEST_SUITE_P(
    Lines, TerminateCommandLineTest,
    testing::Values(TerminateLineCase{"PathWithoutBlanks", L"C:\\Korvanta\\service\\svc.exe", 812,
                                      L"\"C:\\Korvanta\\service\\svc.exe\" --terminate 812"},
                    TerminateLineCase{
                        "PathWithBlanks", L"C:\\Program Files\\Korvanta\\service\\svc.exe", 812,
                        L"\"C:\\Program Files\\Korvanta\\service\\svc.exe\" --terminate 812"},
                    TerminateLineCase{"LargestIdUnsigned", L"s.exe", 0xFFFFFFFF,
                                      L"\"s.exe\" --terminate 4294967295"},
                    TerminateLineCase{"IdZero", L"s.exe", 0, L"\"s.exe\" --terminate 0"},
                    TerminateLineCase{"LongestPathAndId", kLongestPath, 0xFFFFFFFF,
                                      L'"' + kLongestPath + L"\" --terminate 4294967295"}),
    CaseName());

} // namespace
