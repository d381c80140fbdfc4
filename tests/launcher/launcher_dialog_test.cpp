// The launcher dialog's logic through the window layer, with no window shown: the start
// button's rule, the bytes of data/player.dat, the game start and the failure paths.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LauncherDlg.h"
#include "resource.h"

namespace {

struct ShownBox {
    std::string text;
    std::string caption;
    UINT type;
};

std::vector<ShownBox> shownBoxes;

int recordBox(const CString& text, const CString& caption, UINT type)
{
    shownBoxes.push_back({text.bytes(), caption.bytes(), type});
    return IDOK;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes, mode_t mode = 0644)
{
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

bool fileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// True when no child process was started since the last reap.
bool nothingStarted()
{
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// Every test runs in a fresh folder of its own, as the launcher runs in the game folder.
class LauncherDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/launcher-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_folder = pattern;
        ::chmod(m_folder.c_str(), 0755);
        m_previous = ::getcwd(nullptr, 0);
        ASSERT_EQ(::chdir(m_folder.c_str()), 0);
        shownBoxes.clear();
        winlayer::setMessageBoxHook(recordBox);
    }

    void TearDown() override
    {
        winlayer::setMessageBoxHook(nullptr);
        EXPECT_EQ(::chdir(m_previous), 0);
        std::free(m_previous);
        EXPECT_EQ(std::system(("chmod -R u+w " + m_folder + " && rm -rf " + m_folder).c_str()), 0);
    }

    // data/ with a stand-in game that records where and with what it was started.
    void makeGameFolder()
    {
        ASSERT_EQ(::mkdir("data", 0755), 0);
        writeFile("data/MOX.exe", "#!/bin/sh\npwd > started.txt\necho \"$#\" >> started.txt\n", 0755);
    }

    std::string m_folder;
    char* m_previous = nullptr;
};

void typeNames(CLauncherDlg& dlg, const char* first, const char* second)
{
    winlayer::simulateTyping(dlg.GetDlgItem(IDC_PLAYER1_NAME), first);
    winlayer::simulateTyping(dlg.GetDlgItem(IDC_PLAYER2_NAME), second);
}

void clickStart(CLauncherDlg& dlg)
{
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_START_GAME, BN_CLICKED), 0);
}

TEST_F(LauncherDialog, StartsDisabledWithEmptyFields)
{
    CLauncherDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_LAUNCHER));
    CString text;
    dlg.GetDlgItem(IDC_PLAYER1_NAME)->GetWindowText(text);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(dlg.GetDlgItem(IDC_START_GAME)->IsWindowEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(IDC_QUIT)->IsWindowEnabled());
}

TEST_F(LauncherDialog, StartIsEnabledExactlyWhileBothFieldsHoldACharacter)
{
    struct Case {
        const char* first;
        const char* second;
        bool enabled;
    };
    const Case cases[] = {
        {"", "", false},     {"Anna", "", false}, {"", "Bert", false}, {" ", "", false},
        {"", " ", false},    {" ", " ", true},    {"Anna", " ", true}, {"Anna", "Bert", true},
        {"\n", "Bert", false},  // a pasted line end alone leaves the field empty
    };
    for (const Case& c : cases) {
        CLauncherDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_LAUNCHER));
        typeNames(dlg, c.first, c.second);
        EXPECT_EQ(bool(dlg.GetDlgItem(IDC_START_GAME)->IsWindowEnabled()), c.enabled)
            << '"' << c.first << "\" / \"" << c.second << '"';
    }
}

TEST_F(LauncherDialog, ClearingEitherFieldDisablesStartAgain)
{
    for (int cleared : {IDC_PLAYER1_NAME, IDC_PLAYER2_NAME}) {
        CLauncherDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_LAUNCHER));
        typeNames(dlg, "Anna", "Bert");
        ASSERT_TRUE(dlg.GetDlgItem(IDC_START_GAME)->IsWindowEnabled());
        winlayer::simulateTyping(dlg.GetDlgItem(cleared), "");
        EXPECT_FALSE(dlg.GetDlgItem(IDC_START_GAME)->IsWindowEnabled()) << cleared;
        winlayer::simulateTyping(dlg.GetDlgItem(cleared), "X");
        EXPECT_TRUE(dlg.GetDlgItem(IDC_START_GAME)->IsWindowEnabled()) << cleared;
    }
}

TEST_F(LauncherDialog, WritesTheNamesAsWindows1252BytesAndStartsTheGame)
{
    struct Case {
        const char* first;  // as typed (UTF-8)
        const char* second;
        std::string bytes;  // data/player.dat afterwards
    };
    const Case cases[] = {
        {"Anna", "Bert", "Anna\r\nBert"},
        {"J\xC3\xBCrgen", "\xC3\x84nne \xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\x9F",
         "J\xFCrgen\r\n\xC4nne \xD6\xDC\xE4\xF6\xDF"},
        {"\xE2\x82\xAC" "uro", "Zo\xC3\xAB", "\x80uro\r\nZo\xEB"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "Bert\xF0\x9F\x8E\xB2", "??\r\nBert?"},
        {"An\nna", "Bert\r\n", "Anna\r\nBert"},  // pasted line ends never split the file
        {" ", "  ", " \r\n  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ::system("rm -rf data started.txt");
        makeGameFolder();
        CLauncherDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_LAUNCHER));
        typeNames(dlg, c.first, c.second);
        clickStart(dlg);

        EXPECT_EQ(readFile("data/player.dat"), c.bytes);
        int status = 0;
        ASSERT_GT(::waitpid(-1, &status, 0), 0) << "the game was not started";
        EXPECT_EQ(readFile("started.txt"), m_folder + "\n0\n");
        EXPECT_TRUE(shownBoxes.empty());
        EXPECT_EQ(winlayer::exitStatus(), 0);
    }
}

TEST_F(LauncherDialog, ReplacesAnOldPlayerFile)
{
    makeGameFolder();
    writeFile("data/player.dat", "Alte Namen\r\nvon gestern\r\nund mehr");
    CLauncherDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_LAUNCHER));
    typeNames(dlg, "Anna", "Bert");
    clickStart(dlg);
    EXPECT_EQ(readFile("data/player.dat"), "Anna\r\nBert");
    ::waitpid(-1, nullptr, 0);
}

// Types two names and clicks "Spiel starten" as nobody in a child process, for the cases
// that need a folder its user may not change (root may change anything). Returns the exit
// code of judge, run in the child after the click; 2 when the child could not become nobody.
int startGameAsNobody(bool (*judge)())
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        {
            CLauncherDlg dlg;
            dlg.Create(IDD_LAUNCHER);
            typeNames(dlg, "Anna", "Bert");
            clickStart(dlg);
        }
        ::_exit(judge() ? 0 : 3);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The file cannot be deleted (its folder is read-only) but can be written: the names land
// after the old content.
TEST_F(LauncherDialog, AppendsWhenTheOldFileCannotBeDeleted)
{
    makeGameFolder();
    writeFile("data/player.dat", "alt\r\n", 0666);
    ASSERT_EQ(::chmod("data", 0555), 0);
    EXPECT_EQ(startGameAsNobody([] {
                  ::waitpid(-1, nullptr, 0);
                  return shownBoxes.empty();
              }),
              0)
        << "2: could not become nobody, 3: message box shown";
    EXPECT_EQ(readFile("data/player.dat"), "alt\r\nAnna\r\nBert");
}

// A write that fails (here a full disk: the file cannot be deleted and leads to /dev/full)
// is reported like a file that cannot be opened, and the game is not started.
TEST_F(LauncherDialog, AFailedWriteShowsTheMessageAndStartsNothing)
{
    makeGameFolder();
    ASSERT_EQ(::symlink("/dev/full", "data/player.dat"), 0);
    ASSERT_EQ(::chmod("data", 0555), 0);
    EXPECT_EQ(startGameAsNobody([] {
                  return shownBoxes.size() == 1 &&
                         shownBoxes[0].text == "Fehler beim Erstellen der Spieler" &&
                         nothingStarted();
              }),
              0)
        << "2: could not become nobody, 3: no message box, or the game started";
}

TEST_F(LauncherDialog, MissingDataFolderShowsTheMessageEveryTimeAndStartsNothing)
{
    CLauncherDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_LAUNCHER));
    typeNames(dlg, "Anna", "Bert");
    for (int click = 1; click <= 2; ++click) {
        clickStart(dlg);
        ASSERT_EQ(shownBoxes.size(), std::size_t(click));
        EXPECT_EQ(shownBoxes.back().text, "Fehler beim Erstellen der Spieler");
        EXPECT_EQ(shownBoxes.back().caption, "Fehler");
        EXPECT_EQ(shownBoxes.back().type, MB_OK);
    }
    EXPECT_FALSE(fileExists("data"));
    EXPECT_TRUE(nothingStarted());
    // The dialog keeps its names and its enabled button.
    CString text;
    dlg.GetDlgItem(IDC_PLAYER2_NAME)->GetWindowText(text);
    EXPECT_EQ(text, "Bert");
    EXPECT_TRUE(dlg.GetDlgItem(IDC_START_GAME)->IsWindowEnabled());
}

TEST_F(LauncherDialog, QuitEscapeAndEnterWriteAndStartNothing)
{
    makeGameFolder();
    writeFile("data/player.dat", "Alt\r\nAlter");
    const UINT commands[] = {IDC_QUIT, IDCANCEL, IDOK};
    for (UINT command : commands) {
        CLauncherDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_LAUNCHER));
        typeNames(dlg, "Anna", "Bert");
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
        EXPECT_EQ(readFile("data/player.dat"), "Alt\r\nAlter") << command;
        EXPECT_TRUE(nothingStarted()) << command;
    }
    EXPECT_TRUE(shownBoxes.empty());
}

TEST_F(LauncherDialog, AGameThatCannotStartIsReportedAndSetsTheExitCode)
{
    ASSERT_EQ(::mkdir("data", 0755), 0);
    CLauncherDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_LAUNCHER));
    typeNames(dlg, "Anna", "Bert");
    ::testing::internal::CaptureStderr();
    clickStart(dlg);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile("data/player.dat"), "Anna\r\nBert");
    EXPECT_NE(errors.find("data/MOX.exe konnte nicht gestartet werden"), std::string::npos) << errors;
    EXPECT_EQ(winlayer::exitStatus(), 1);
    winlayer::setExitStatus(0);
}

TEST_F(LauncherDialog, ResourcesKeepTheirWindows1252BytesAndIcon)
{
    CLauncherDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_LAUNCHER));
    CString entry;
    ASSERT_TRUE(entry.LoadString(IDS_ABOUT_ENTRY));
    EXPECT_EQ(entry, "Inf&o \xFC" "ber MOX_Start...");
    HICON icon = AfxGetApp()->LoadIcon(IDI_LAUNCHER);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(dlg.SendMessage(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(icon));
}

}  // namespace
