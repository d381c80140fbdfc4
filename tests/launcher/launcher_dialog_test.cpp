// The launcher dialog's logic through the window layer, with no window shown: the start
// button's rule, the bytes of data/player.dat, the game start and the failure paths.
#include <gtest/gtest.h>

#include <FL/Fl_Input.H>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "LauncherDlg.h"
#include "PlayerFile.h"
#include "peer.h"
#include "process_setup.h"
#include "resource.h"
#include "win1252.h"

namespace {

struct ShownBox {
    std::string text;
    std::string caption;
    UINT type;
};

std::vector<ShownBox> shownBoxes;

}  // namespace

// The boxes are recorded rather than shown: this definition takes the place of the layer's
// (message_box.cpp), which the linker then leaves out of its library.
int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type)
{
    shownBoxes.push_back({text, caption, type});
    return IDOK;
}

namespace {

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

// The names in a folder, sorted.
std::vector<std::string> listFolder(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The box for data/player.dat, with its cause.
std::string cannotWrite(const std::string& cause)
{
    return "Fehler beim Erstellen der Spieler\ndata/player.dat: " + cause;
}

// True when the stand-in game left no record and no child process waits to be reaped.
bool nothingStarted()
{
    struct stat info;
    return ::stat("started.txt", &info) != 0 && ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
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
    }

    void TearDown() override
    {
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

// Replaces an edit control's text as typing or pasting `utf8` would, with the same
// notification.
void typeInto(CWnd* edit, const char* utf8)
{
    auto* input = static_cast<Fl_Input*>(edit->m_hWnd->widget);
    input->value(utf8);
    input->position(input->size());
    input->do_callback();
}

void typeNames(CLauncherDlg& dlg, const char* first, const char* second)
{
    typeInto(dlg.GetDlgItem(IDC_PLAYER1_NAME), first);
    typeInto(dlg.GetDlgItem(IDC_PLAYER2_NAME), second);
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

// The dialog keeps line ends out of the names: a pasted CR LF is gone from the field at once
// and never reaches data/player.dat.
TEST_F(LauncherDialog, PastedLineEndsNeverReachTheFile)
{
    makeGameFolder();
    CLauncherDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_LAUNCHER));
    typeNames(dlg, "An\r\nna\n", "\r\nBert\r");
    CString shown;
    dlg.GetDlgItem(IDC_PLAYER1_NAME)->GetWindowText(shown);
    EXPECT_EQ(shown, "Anna");
    clickStart(dlg);
    EXPECT_EQ(readFile("data/player.dat"), "Anna\r\nBert");
}

TEST_F(LauncherDialog, ClearingEitherFieldDisablesStartAgain)
{
    for (int cleared : {IDC_PLAYER1_NAME, IDC_PLAYER2_NAME}) {
        CLauncherDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_LAUNCHER));
        typeNames(dlg, "Anna", "Bert");
        ASSERT_TRUE(dlg.GetDlgItem(IDC_START_GAME)->IsWindowEnabled());
        typeInto(dlg.GetDlgItem(cleared), "");
        EXPECT_FALSE(dlg.GetDlgItem(IDC_START_GAME)->IsWindowEnabled()) << cleared;
        typeInto(dlg.GetDlgItem(cleared), "X");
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
        // The stand-in ended before the dialog's click did: its record is whole.
        EXPECT_EQ(readFile("started.txt"), m_folder + "\n0\n") << "the game was not started";
        EXPECT_TRUE(shownBoxes.empty());
        EXPECT_FALSE(dlg.GameStartFailed());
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

// A folder its user may not change: the new file cannot be made beside the old one, which
// stays as it was.
TEST_F(LauncherDialog, AReadOnlyDataFolderKeepsTheOldFileAndStartsNothing)
{
    makeGameFolder();
    writeFile("data/player.dat", "alt\r\nalter", 0666);
    ASSERT_EQ(::chmod("data", 0555), 0);
    // A stand-in started by mistake could leave its record.
    ASSERT_EQ(::chmod(".", 0777), 0);
    EXPECT_EQ(startGameAsNobody([] {
                  return shownBoxes.size() == 1 && shownBoxes[0].text == cannotWrite("keine Berechtigung") &&
                         nothingStarted();
              }),
              0)
        << "2: could not become nobody, 3: no message box, or the game started";
    EXPECT_EQ(readFile("data/player.dat"), "alt\r\nalter");
    EXPECT_EQ(listFolder("data"), (std::vector<std::string>{"MOX.exe", "player.dat"}));
}

// A write that fails half way (here: the file size limit, as on a full disk) leaves the old
// file exactly as it was and no new one beside it, shows the message and starts nothing.
TEST_F(LauncherDialog, AFailedWriteKeepsTheOldFileAndStartsNothing)
{
    makeGameFolder();
    writeFile("data/player.dat", "alt\r\nalter", 0644);
    const pid_t child = ::fork();
    if (child == 0) {
        prepareProcess();  // as the launcher does first: SIGXFSZ ends nothing
        const rlimit limit = {6, 6};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(2);
        CLauncherDlg dlg;
        dlg.Create(IDD_LAUNCHER);
        typeNames(dlg, "Annabella", "Bert");
        clickStart(dlg);
        const bool shown = shownBoxes.size() == 1 &&
                           shownBoxes[0].text == cannotWrite("kein Platz mehr auf dem Datentr\xE4ger") &&
                           shownBoxes[0].type == (MB_OK | MB_ICONERROR);
        ::_exit(shown && nothingStarted() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "3: no message box, or the game started";
    EXPECT_EQ(readFile("data/player.dat"), "alt\r\nalter");
    EXPECT_EQ(listFolder("data"), (std::vector<std::string>{"MOX.exe", "player.dat"}));
}

// Two launchers writing at once: every reader sees one launcher's complete pair, never a mix,
// and the last complete write stays.
TEST_F(LauncherDialog, TwoWritersNeverMixTheirNames)
{
    ASSERT_EQ(::mkdir("data", 0755), 0);
    const std::pair<const char*, const char*> pairs[] = {{"Anna", "Bert"}, {"Carl", "Dora"}};
    ASSERT_TRUE(writePlayerFile("data/player.dat", "Anna", "Bert"));
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        if (writers[w] == 0) {
            for (int i = 0; i < 300; ++i)
                if (!writePlayerFile("data/player.dat", pairs[w].first, pairs[w].second))
                    ::_exit(1);
            ::_exit(0);
        }
    }
    int mixed = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::string seen = readFile("data/player.dat");
        mixed += seen != "Anna\r\nBert" && seen != "Carl\r\nDora";
    }
    for (pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(mixed, 0);
    const std::string last = readFile("data/player.dat");
    EXPECT_TRUE(last == "Anna\r\nBert" || last == "Carl\r\nDora") << last;
    EXPECT_EQ(listFolder("data"), (std::vector<std::string>{"player.dat"}));
}

// A new file gets the mode any new file of the user gets.
TEST_F(LauncherDialog, TheNewFileHasTheModeOfANewFile)
{
    ASSERT_EQ(::mkdir("data", 0755), 0);
    writeFile("data/player.dat", "alt", 0600);
    const mode_t previous = ::umask(022);
    ASSERT_TRUE(writePlayerFile("data/player.dat", "Anna", "Bert"));
    ::umask(previous);
    struct stat info;
    ASSERT_EQ(::stat("data/player.dat", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(LauncherDialog, MissingDataFolderShowsTheMessageEveryTimeAndStartsNothing)
{
    CLauncherDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_LAUNCHER));
    typeNames(dlg, "Anna", "Bert");
    for (int click = 1; click <= 2; ++click) {
        clickStart(dlg);
        ASSERT_EQ(shownBoxes.size(), std::size_t(click));
        EXPECT_EQ(shownBoxes.back().text, cannotWrite("Datei oder Ordner nicht gefunden"));
        EXPECT_EQ(shownBoxes.back().caption, "Fehler");
        EXPECT_EQ(shownBoxes.back().type, MB_OK | MB_ICONERROR);
    }
    EXPECT_FALSE(fileExists("data"));
    EXPECT_TRUE(nothingStarted());
    // The dialog keeps its names and its enabled button.
    CString text;
    dlg.GetDlgItem(IDC_PLAYER2_NAME)->GetWindowText(text);
    EXPECT_EQ(text, "Bert");
    EXPECT_TRUE(dlg.GetDlgItem(IDC_START_GAME)->IsWindowEnabled());
}

// "Verlassen" (IDOK) and Esc (IDCANCEL) end the dialog; Enter in a name field (IDOK to the
// dialog's own empty OnOK) leaves it open. None of them writes or starts anything.
TEST_F(LauncherDialog, QuitAndEscapeEndTheDialogEnterKeepsItAndNoneWritesOrStarts)
{
    makeGameFolder();
    writeFile("data/player.dat", "Alt\r\nAlter");
    const struct {
        const char* what;
        UINT command;
        bool ends;
        int result;
    } cases[] = {
        {"Verlassen", IDC_QUIT, true, IDOK},
        {"Esc", IDCANCEL, true, IDCANCEL},
        {"Enter", IDOK, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLauncherDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_LAUNCHER));
        typeNames(dlg, "Anna", "Bert");
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(c.command, BN_CLICKED), 0);
        EXPECT_EQ(dlg.m_hWnd->ended, c.ends);
        if (c.ends) {
            EXPECT_EQ(dlg.m_hWnd->result, c.result);
        }
        EXPECT_EQ(readFile("data/player.dat"), "Alt\r\nAlter");
        EXPECT_TRUE(nothingStarted());
    }
    EXPECT_TRUE(shownBoxes.empty());
}

// A game that cannot start is reported in a message box over the dialog and on standard
// error, naming the program and the cause; the dialog stays open with its names.
TEST_F(LauncherDialog, AGameThatCannotStartIsReportedAndTheDialogStays)
{
    struct Case {
        const char* what;
        void (*make)();
        const char* cause;
    };
    const Case cases[] = {
        {"missing", [] {}, "Datei oder Ordner nicht gefunden"},
        {"not executable", [] { writeFile("data/MOX.exe", "#!/bin/sh\n", 0644); }, "keine Berechtigung"},
        {"a directory", [] { ::mkdir("data/MOX.exe", 0755); }, "keine Berechtigung"},
        {"no program", [] { writeFile("data/MOX.exe", "nothing", 0755); }, "kein g\xFCltiges Programm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::system("rm -rf data");
        ASSERT_EQ(::mkdir("data", 0755), 0);
        c.make();
        shownBoxes.clear();
        CLauncherDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_LAUNCHER));
        typeNames(dlg, "Anna", "Bert");
        ::testing::internal::CaptureStderr();
        clickStart(dlg);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(readFile("data/player.dat"), "Anna\r\nBert");
        ASSERT_EQ(shownBoxes.size(), 1u);
        EXPECT_NE(shownBoxes[0].text.find("data/MOX.exe konnte nicht gestartet werden: "), std::string::npos);
        EXPECT_NE(shownBoxes[0].text.find(c.cause), std::string::npos) << shownBoxes[0].text << " / " << c.cause;
        EXPECT_EQ(shownBoxes[0].type, MB_OK | MB_ICONERROR);
        EXPECT_EQ(errors, "MOX_Start: " + win1252ToUtf8(shownBoxes[0].text) + "\n");
        EXPECT_TRUE(dlg.GameStartFailed());
        EXPECT_TRUE(nothingStarted()) << "a failed start leaves no child behind";
        CString name;
        dlg.GetDlgItem(IDC_PLAYER2_NAME)->GetWindowText(name);
        EXPECT_EQ(name, "Bert");
        EXPECT_TRUE(dlg.GetDlgItem(IDC_START_GAME)->IsWindowEnabled());
    }
}

// The child processes of this test program that still run, by their process ids.
std::vector<pid_t> runningChildren()
{
    std::vector<pid_t> children;
    std::ifstream list("/proc/self/task/" + std::to_string(::getpid()) + "/children");
    for (pid_t pid; list >> pid;)
        children.push_back(pid);
    return children;
}

// The real game's files beside it, as links into the staged game folder: the track unless
// `withoutTrack`, and every picture but `brokenPicture`, which is written as garbage.
void linkRealGame(bool withoutTrack, const std::string& brokenPicture)
{
    const std::string stage = MOX_STAGE;
    ::symlink((stage + "/data/MOX.exe").c_str(), "data/MOX.exe");
    for (const std::string file : {"coords.dat", "coords-rot.dat", "coords-blau.dat"})
        if (!(withoutTrack && file == "coords.dat"))
            ::symlink((stage + "/data/" + file).c_str(), ("data/" + file).c_str());
    ::mkdir("gfx", 0755);
    for (const std::string& name : listFolder(stage + "/gfx"))
        if (name != brokenPicture)
            ::symlink((stage + "/gfx/" + name).c_str(), ("gfx/" + name).c_str());
    if (!brokenPicture.empty())
        writeFile("gfx/" + brokenPicture, "BM kaputt");
}

// A game that ends before its window shows is reported over the dialog with its own lines
// (the real game's for a missing track and a broken picture), or with how it ended; one
// that shows its window, or ends well, ends the dialog. Where the real game is not named, a
// script speaks the launcher's pipe as the game does.
TEST_F(LauncherDialog, AGameThatEndsBeforeItsWindowIsReportedWithItsOwnLines)
{
    const std::string heading = "data/MOX.exe konnte nicht gestartet werden";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string box;  // how the box's text begins; empty: no box, the dialog ends
    };
    const auto script = [](const char* body) {
        return [body] { writeFile("data/MOX.exe", std::string("#!/bin/sh\n") + body, 0755); };
    };
    const Case cases[] = {
        {"its line, then exit 1",
         script("echo 'Datei kaputt: Grund' >&2\necho 'Datei kaputt: Grund' >&$MOX_START_PIPE\nexit 1\n"),
         heading + ":\nDatei kaputt: Grund"},
        {"a signal, no line", script("kill -SEGV $$\n"),
         heading + ": durch Signal 11 beendet (Segmentation fault)"},
        {"exit 3, no line", script("exit 3\n"), heading + ": mit Code 3 beendet"},
        {"exit 1, a child left holding the pipe",
         script("sleep 30 </dev/null >/dev/null 2>&1 &\necho $! > sleeper.pid\nexit 1\n"),
         heading + ": mit Code 1 beendet"},
        {"a line, then its window",
         script("echo 'nur ein Hinweis' >&$MOX_START_PIPE\nprintf '\\006' >&$MOX_START_PIPE\nexec sleep 30 3>&-\n"),
         ""},
        {"the real game without its track", [] { linkRealGame(true, ""); },
         heading + ":\nKeine Spielfelder in data/coords.dat - das Spiel kann nicht starten"},
        {"the real game with a broken picture", [] { linkRealGame(false, "wuerfel.bmp"); },
         heading + ":\ngfx/wuerfel.bmp konnte nicht geladen werden: "},
        {"the real game, whole", [] { linkRealGame(false, ""); }, ""},
    };
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::system("rm -rf data gfx");
        ASSERT_EQ(::mkdir("data", 0755), 0);
        c.make();
        shownBoxes.clear();
        CLauncherDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_LAUNCHER));
        typeNames(dlg, "Anna", "Bert");
        ::testing::internal::CaptureStderr();
        const std::time_t clicked = std::time(nullptr);
        clickStart(dlg);
        const std::time_t waited = std::time(nullptr) - clicked;
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(dlg.GameStartFailed(), !c.box.empty());
        // Told by the game's word that its window shows, or by its end, not by the launcher's
        // bound of ten seconds for a game that never says.
        EXPECT_LT(waited, 5);
        if (c.box.empty()) {
            EXPECT_TRUE(shownBoxes.empty()) << shownBoxes[0].text;
            EXPECT_EQ(runningChildren().size(), 1u) << "the game shows its window and runs on";
        } else {
            ASSERT_EQ(shownBoxes.size(), 1u);
            const std::string& text = shownBoxes[0].text;
            EXPECT_EQ(text.substr(0, c.box.size()), c.box) << text;
            EXPECT_EQ(shownBoxes[0].type, MB_OK | MB_ICONERROR);
            EXPECT_TRUE(runningChildren().empty()) << "a failed start leaves no child behind";
            // The game's own lines reach standard error from the game itself; a cause the
            // launcher found is written there by the launcher.
            const std::size_t lineEnd = text.find('\n');
            if (lineEnd != std::string::npos)
                EXPECT_NE(errors.find(text.substr(lineEnd + 1) + "\n"), std::string::npos) << errors;
            else
                EXPECT_EQ(errors, "MOX_Start: " + win1252ToUtf8(text) + "\n");
        }
        for (pid_t game : runningChildren()) {
            ::kill(game, SIGKILL);
            ::waitpid(game, nullptr, 0);
        }
        if (std::ifstream sleeper{"sleeper.pid"}; sleeper)
            for (pid_t pid; sleeper >> pid;)
                ::kill(pid, SIGKILL);
    }
    ::unsetenv("SDL_VIDEODRIVER");
}

TEST_F(LauncherDialog, ResourcesKeepTheirWindows1252BytesAndIcon)
{
    CLauncherDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_LAUNCHER));
    CString entry;
    ASSERT_TRUE(entry.LoadString(IDS_ABOUT_ENTRY));
    EXPECT_EQ(entry, "Inf&o \xFC" "ber MOX_Start...");
    EXPECT_NE(AfxGetApp()->LoadIcon(IDI_LAUNCHER), nullptr);
}

}  // namespace
