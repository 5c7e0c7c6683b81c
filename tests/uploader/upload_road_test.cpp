/*
 * Drives the uploader end to end against a local FTP server, running each upload test once in
 * active and once in passive mode. The fixture prepares a server root and a gallery folder whose
 * name holds a blank, and starts the program with a scrambled account file. Send then clicks
 * "Send.." and pumps window messages until the upload ends. Each test compares the protocol
 * window's lines, the answered message boxes, the progress bar and the server's folder tree with
 * what it put into the gallery. Serve must come before Account, since the account takes the
 * running server's port.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/AnsiString.h"
#include "shared/veskotools.h"
#include "tests/support/FolderTree.h"
#include "tests/uploader/ftp_server.h"
#include "tests/uploader/silent_server.h"
#include "tests/uploader/sendaro_fixture.h"

namespace sendarotest {
namespace {

// Tests that expect a finished upload script an answer to the message box holding this text.
const char* const FinishMessage = "Um Ihre Galerie zu starten";
const int ManyFiles = 300;

// Produces size bytes that depend only on seed. Each step multiplies the state and adds to it, and
// the byte kept is bits 16 to 23 of the new state. So the same call can build both a gallery file
// and the content expected on the server.
std::string Bytes(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// The bool parameter picks the transfer mode radio button: true gives RadioButton2, named
// "Passive" in the instantiation below, and false gives RadioButton1, named "Active".
class UploadRoad : public SendaroTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        SendaroTest::SetUp();
        // Where the FTP server cannot be run, the tests are skipped rather than failed.
        if (!TFtpServer::Available())
            GTEST_SKIP() << "python3-pyftpdlib is not installed";
        ServerRoot = Folder.Path() + "server";
        // The tests expect this folder, blank and all, to arrive as "/mygallery" on the server.
        Gallery = Folder.Path() + "my gallery/";
        ASSERT_TRUE(CreateDir(ServerRoot));
        ASSERT_TRUE(CreateDir(Gallery));
    }
    void Serve(const std::vector<std::string>& options = {})
    {
        // The options are handed to the server as given, as with "--die-after" and "--quota"
        // below.
        ASSERT_TRUE(Server.Start(ServerRoot, options)) << "the FTP server did not start";
    }
    TAccount Account(const std::string& password = "secret") const
    {
        // The port is read from the running server, so this is only meaningful after Serve.
        return {"home", "127.0.0.1", "anna", password, Server.Port(), "/", "no"};
    }
    // The windows started by Publish: the folder with its blanks as "*".
    void StartWith(const TAccount& account)
    {
        // GalleryFolderFromArgument turns the "*" back into blanks on the program's side; a name
        // without blanks passes unchanged.
        std::string argument = Gallery;
        ReplaceText(" ", "*", argument, 1);
        StartWith(account, {argument});
    }
    void StartWith(const TAccount& account, const std::vector<std::string>& arguments)
    {
        // The account file holds only this one account, which is why entry 0 of the combo box is
        // chosen after Start.
        WriteAccountLines(ProgramDir + "kto.dat", {ScrambledAccountLine(account)});
        Start(arguments);
        UploaderWindow->ComboBox1->SelectAsUser(0);
        (GetParam() ? UploaderWindow->RadioButton2 : UploaderWindow->RadioButton1)->SetChecked(true);
    }
    // "Send..", then the loop until the chain has finished or stopped.
    void Send(int ms = 20000)
    {
        UploaderWindow->Button2->Click();
        // The deadline is set per call and is 20 s by default; the large galleries pass 60000.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // The wait ends when the upload stops running or when the program has terminated; both are
        // checked after each round of messages.
        while (UploaderWindow->UploadRunning() && !Windows->Terminated()) {
            if (std::chrono::steady_clock::now() > end) {
                const std::vector<std::string> lines = ProtocolLines();
                std::string tail;
                // Only the last 12 protocol lines are shown. With 20 lines the tail starts at
                // index 8; with fewer than 12 lines it starts at 0.
                for (std::size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i)
                    tail += "\n  " + lines[i];
                // FAIL() returns from Send only, so the calling test still runs its own checks
                // afterwards.
                FAIL() << "the upload did not end; the protocol ends with:" << tail;
            }
            // Window messages are processed between checks, and the 1 ms sleep keeps the loop from
            // spinning at full speed.
            Windows->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The gallery path already ends with "/", so the name is appended directly.
    void Put(const std::string& name, const std::string& bytes) { WriteFileBytes(Gallery + name, bytes); }
    // The first protocol lines name the account with these five fields, leaving out the password.
    std::vector<std::string> AccountLines() const
    {
        return {"home", "127.0.0.1", "anna", Server.Port(), "/"};
    }

    TFtpServer Server;
    std::string ServerRoot;
    std::string Gallery;
};

// a is taken by value so that the result can be built on it and returned, which lets callers chain
// calls.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Protocol lines of the log-in. The 230 answer follows the password and the 200 answer follows
// "TYPE I", matching the server's command log checked below.
const std::vector<std::string> LogIn = {"Executing Requested Command", "Antwort 5 Done.", "Status = 230",
                                        "Kein Fehler",                 "Antwort 37 Done.", "Status = 200",
                                        "Kein Fehler"};
// Protocol lines for one stored file, ending with the 226 answer; the expected protocol holds this
// block once per file.
const std::vector<std::string> Stored = {"Executing Requested Command", "Antwort 18 Done.", "Status = 226",
                                         "Kein Fehler"};

TEST_P(UploadRoad, TwoFilesGiveTheGoldenProtocol)
{
    Serve();
    Put("start.html", "<html>start</html>\r\n");
    Put("th_0.jpg", Bytes(20000, 1));
    StartWith(Account());
    Script.AnswerMessage(IDOK, FinishMessage);
    Send();
    // The expected order is the account lines, the log-in, the 257 answer to making "/mygallery",
    // one store block per file and then the finish line.
    std::vector<std::string> expected = Concat(AccountLines(), LogIn);
    expected = Concat(expected, {"Executing Requested Command", "Antwort 22 Done.", "Status = 257", "Kein Fehler",
                                 "Directory is \"/mygallery\""});
    expected = Concat(Concat(expected, Stored), Stored);
    expected.push_back("\xDC" "bertragung beendet!");
    EXPECT_EQ(ProtocolLines(), expected);
    EXPECT_TRUE(Windows->Terminated());
    EXPECT_EQ(Script.Pending(), 0u);
    // The bar counts four steps besides the files: 2 files + 4 = 6. The other tests check 14, 7
    // and 4 the same way.
    EXPECT_EQ(UploaderWindow->ProgressBar1->Max(), 6);
    EXPECT_EQ(UploaderWindow->ProgressBar1->Position(), 6);
    EXPECT_EQ(UploaderWindow->Label3->Caption(), Gallery);
    // Only the start of this caption is fixed; the number after it varies.
    EXPECT_EQ(UploaderWindow->Label5->Caption().rfind("Bytes per File: ", 0), 0u);
    // FolderTree maps names to contents, so this compares every file's bytes as well as its name.
    EXPECT_EQ(testsupport::FolderTree(ServerRoot + "/mygallery"), testsupport::FolderTree(Gallery));
    // The upload's own end leaves the transfer mode file alone.
    EXPECT_FALSE(FileExists(ProgramDir + "ftpmod.dat"));
}

TEST_P(UploadRoad, OnlyTheGalleryFilesOfTheFolderItselfGo)
{
    Serve();
    // These are the ten names that must arrive. They include extensions in mixed case, the .cnt,
    // .ctt and .ctx kinds, an empty file, a name with blanks, a name with a byte above 127 and a
    // file of 1 MiB.
    const std::map<std::string, std::string> going = {
        {"start.html", "<html/>"},      {"page1.php", Bytes(3000, 2)},   {"TH_1.JPG", Bytes(70000, 3)},
        {"anim.Gif", Bytes(1, 4)},      {"x.cnt", ""},                   {"y.ctt", Bytes(1460, 5)},
        {"z.ctx", Bytes(1461, 6)},      {"my pic 1.jpg", Bytes(5000, 7)}, {"K\xF6ln_big.jpg", Bytes(4096, 8)},
        {"big.jpg", Bytes(1 << 20, 9)},
    };
    for (const auto& [name, bytes] : going) Put(name, bytes);
    // These are left out: a hidden name, other extensions including ".jpeg", a name with a line
    // break and a file in a subfolder.
    Put(".hidden.jpg", "no");
    Put("notes.txt", "no");
    Put("picture.jpeg", "no");
    Put("bad\nname.jpg", "no");
    ASSERT_TRUE(CreateDir(Gallery + "sub"));
    WriteFileBytes(Gallery + "sub/inner.jpg", "no");
    StartWith(Account());
    // Edit1 gives the remote folder's name, which keeps its blank, so the tree is read from
    // "/Fotos 2024".
    UploaderWindow->Edit1->SetText("Fotos 2024");
    // Answers are used in order. The first goes to the message listing the refused name with its
    // line break shown as <LF>, and the second goes to the finish.
    Script.AnswerMessage(IDOK, "bad<LF>name.jpg");
    Script.AnswerMessage(IDOK, FinishMessage);
    Send(60000);
    EXPECT_TRUE(Windows->Terminated());
    EXPECT_EQ(Script.Pending(), 0u);
    std::map<std::string, std::string> expected;
    for (const auto& [name, bytes] : going) expected[ToSystemPath(name)] = bytes;
    EXPECT_EQ(testsupport::FolderTree(ServerRoot + "/Fotos 2024"), expected);
    // 10 files + 4 = 14.
    EXPECT_EQ(UploaderWindow->ProgressBar1->Max(), static_cast<int>(going.size()) + 4);
}

TEST_P(UploadRoad, TheServerRulesOfAPhpGalleryGoWithIt)
{
    Serve();
    Put("start.html", "<html/>");
    Put("th_0.cnt", "0\r\n0,0\r\n0\r\n");
    // .htaccess is the only dot file that goes; ".other" stays behind.
    Put(".htaccess", "<FilesMatch \"\\.(cnt|ctx)$\">\n</FilesMatch>\n");
    Put(".other", "no");
    StartWith(Account());
    Script.AnswerMessage(IDOK, FinishMessage);
    Send();
    EXPECT_TRUE(Windows->Terminated());
    const std::map<std::string, std::string> expected = {
        {".htaccess", "<FilesMatch \"\\.(cnt|ctx)$\">\n</FilesMatch>\n"},
        {"start.html", "<html/>"},
        {"th_0.cnt", "0\r\n0,0\r\n0\r\n"},
    };
    EXPECT_EQ(testsupport::FolderTree(ServerRoot + "/mygallery"), expected);
    // start.html, th_0.cnt and .htaccess count as three files.
    EXPECT_EQ(UploaderWindow->ProgressBar1->Max(), 3 + 4);
}

TEST_P(UploadRoad, StartedWithoutAFolderItSendsTheFolderCurrentAtItsStart)
{
    Serve();
    Put("start.html", "<html>start</html>\r\n");
    Put("th_0.jpg", Bytes(20000, 1));
    Put("notes.txt", "no");
    // The process's current folder is the gallery when the program is started without a folder
    // argument.
    std::filesystem::current_path(Gallery);
    StartWith(Account(), {});
    // A folder made current later is not the one the program was started in.
    const std::string elsewhere = Folder.Path() + "elsewhere/";
    ASSERT_TRUE(CreateDir(elsewhere));
    WriteFileBytes(elsewhere + "other.jpg", "no");
    std::filesystem::current_path(elsewhere);
    Script.AnswerMessage(IDOK, FinishMessage);
    Send();
    EXPECT_EQ(Script.Pending(), 0u);
    EXPECT_TRUE(Windows->Terminated());
    // With no folder argument, the gallery caption stays empty.
    EXPECT_EQ(UploaderWindow->Label3->Caption(), "");
    EXPECT_EQ(testsupport::FolderTree(ServerRoot + "/mygallery"),
              (std::map<std::string, std::string>{{"start.html", "<html>start</html>\r\n"},
                                                  {"th_0.jpg", Bytes(20000, 1)}}));
}

TEST_P(UploadRoad, AGalleryWithoutItsFilesLogsInMakesTheFolderAndFinishes)
{
    Serve();
    // Neither a file of another kind nor a subfolder's file is a gallery file.
    Put("notes.txt", "no");
    ASSERT_TRUE(CreateDir(Gallery + "sub"));
    WriteFileBytes(Gallery + "sub/inner.jpg", "no");
    StartWith(Account());
    Script.AnswerMessage(IDOK, FinishMessage);
    Send();
    EXPECT_EQ(Script.Pending(), 0u);
    EXPECT_TRUE(Windows->Terminated());
    // With no files, the protocol ends right after the folder is made.
    std::vector<std::string> expected = Concat(AccountLines(), LogIn);
    expected = Concat(expected, {"Executing Requested Command", "Antwort 22 Done.", "Status = 257", "Kein Fehler",
                                 "Directory is \"/mygallery\"", "\xDC" "bertragung beendet!"});
    EXPECT_EQ(ProtocolLines(), expected);
    // The finish closes the connection without a word.
    EXPECT_EQ(Server.Commands(), (std::vector<std::string>{"USER anna", "PASS secret", "TYPE I", "MKD /mygallery"}));
    EXPECT_TRUE(DirectoryExists(ServerRoot + "/mygallery"));
    EXPECT_TRUE(testsupport::FolderTree(ServerRoot + "/mygallery").empty());
    // With no files, only the four other steps remain: 0 + 4.
    EXPECT_EQ(UploaderWindow->ProgressBar1->Max(), 4);
    EXPECT_EQ(UploaderWindow->ProgressBar1->Position(), 4);
}

// A finish after leaving out every file would tell a failed upload as done.
TEST_P(UploadRoad, AGalleryWhoseEveryFileIsLeftOutSaysSoAndConnectsNowhere)
{
    Serve();
    // The Cyrillic name made as another program makes it.
    const std::string cyrillic = "\xD0\x9C\xD0\xB8\xD1\x80.jpg";
    // Each case gets its own folder named after it, and the program is started afresh for each
    // case.
    const struct {
        const char* name;
        std::vector<std::string> files;
        const char* told;
    } cases[] = {
        {"one unrepresentable name", {cyrillic}, "\\xD0\\x9C\\xD0\\xB8\\xD1\\x80.jpg"},
        {"one name with a line break", {"bad\nname.jpg"}, "bad<LF>name.jpg"},
        {"both kinds", {cyrillic, "x\ry.html"}, "x<CR>y.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string gallery = Folder.Path() + c.name + "/";
        ASSERT_TRUE(CreateDir(gallery));
        // creat makes each file empty and uses the name's bytes unchanged.
        for (const std::string& file : c.files)
            ASSERT_EQ(::close(::creat((gallery + file).c_str(), 0644)), 0);
        std::string argument = gallery;
        ReplaceText(" ", "*", argument, 1);
        StartWith(Account(), {argument});
        // This matches the closing paragraph that RefusedFilesMessage adds when every file is left
        // out.
        Script.AnswerMessage(IDOK, "nothing was sent");
        Send();
        ASSERT_EQ(Script.Pending(), 0u);
        // Unrepresentable names are told as \xHH text of their bytes; in "both kinds" only the
        // <CR> form is checked.
        EXPECT_NE(Script.Asked().back().Text.find(c.told), std::string::npos) << Script.Asked().back().Text;
        // An empty protocol shows that no connection was begun.
        EXPECT_TRUE(ProtocolLines().empty());
        EXPECT_FALSE(Windows->Terminated());
        EXPECT_TRUE(UploaderWindow->Button2->Enabled());
    }
    // After all three cases, the server has received no command at all.
    EXPECT_TRUE(Server.Commands().empty());
    EXPECT_FALSE(DirectoryExists(ServerRoot + "/mygallery"));
}

TEST_P(UploadRoad, UnrepresentableNamesAreToldAndTheRestGo)
{
    Serve();
    const std::string cyrillic = "\xD0\x9C\xD0\xB8\xD1\x80.jpg";
    const std::string polish = "\xC5\x81\xC3\xB3" "d\xC5\xBA.html";
    for (const std::string& name : {cyrillic, polish})
        ASSERT_EQ(::close(::creat((Gallery + name).c_str(), 0644)), 0);
    Put("start.html", "<html/>");
    Put("K\xF6ln.jpg", Bytes(5000, 3));
    Put("bad\nname.jpg", "no");
    StartWith(Account());
    Script.AnswerMessage(IDOK, "bad<LF>name.jpg");
    Script.AnswerMessage(IDOK, FinishMessage);
    Send();
    ASSERT_EQ(Script.Pending(), 0u);
    ASSERT_GE(Script.Asked().size(), 2u);
    // The message before the finish lists both kinds of left-out names together, so it is the
    // second to last one asked.
    const std::string told = Script.Asked()[Script.Asked().size() - 2].Text;
    EXPECT_NE(told.find("\\xD0\\x9C\\xD0\\xB8\\xD1\\x80.jpg"), std::string::npos) << told;
    EXPECT_NE(told.find("\\xC5\\x81\\xC3\\xB3d\\xC5\\xBA.html"), std::string::npos) << told;
    EXPECT_TRUE(Windows->Terminated());
    EXPECT_EQ(testsupport::FolderTree(ServerRoot + "/mygallery"),
              (std::map<std::string, std::string>{{"start.html", "<html/>"},
                                                  {ToSystemPath("K\xF6ln.jpg"), Bytes(5000, 3)}}));
}

TEST_P(UploadRoad, AnExistingFolderIsAskedAbout)
{
    Serve();
    ASSERT_TRUE(CreateDir(ServerRoot + "/mygallery"));
    WriteFileBytes(ServerRoot + "/mygallery/start.html", "old");
    WriteFileBytes(ServerRoot + "/mygallery/keep.txt", "kept");
    Put("start.html", "new");
    // "no": the connection ends, the program stays, nothing is stored.
    StartWith(Account());
    Script.AnswerModal("FolderExistsPrompt", [](TCustomForm& prompt) {
        EXPECT_FALSE(UploaderWindow->Button2->Enabled()) << "Send.. is open during the upload";
        // Button2 of the prompt answers "no".
        static_cast<TForm9&>(prompt).Button2->Click();
    });
    Send();
    EXPECT_FALSE(Windows->Terminated());
    EXPECT_FALSE(ProtocolWindow->Visible());
    EXPECT_EQ(UploaderWindow->ProgressBar1->Position(), 0);
    EXPECT_TRUE(UploaderWindow->Button2->Enabled());
    EXPECT_FALSE(UploaderWindow->FtpClient1->Connected());
    // The upload stopped on the 550 answer to making the folder that already exists.
    const std::vector<std::string> lines = ProtocolLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "Antwort 22 Done.");
    EXPECT_EQ(lines[lines.size() - 2], "Status = 550");
    EXPECT_EQ(lines.back().rfind("Fehler = 550 (550 ", 0), 0u) << lines.back();
    EXPECT_EQ(ReadFileBytes(ServerRoot + "/mygallery/start.html"), "old");
    // "yes": the files replace those of the same names.
    Script.AnswerModal("FolderExistsPrompt", mrOk);
    Script.AnswerMessage(IDOK, FinishMessage);
    Send();
    EXPECT_TRUE(Windows->Terminated());
    EXPECT_EQ(ProtocolLines().back(), "\xDC" "bertragung beendet!");
    EXPECT_EQ(ReadFileBytes(ServerRoot + "/mygallery/start.html"), "new");
    // Files on the server that are not in the gallery stay where they are.
    EXPECT_EQ(ReadFileBytes(ServerRoot + "/mygallery/keep.txt"), "kept");
}

TEST_P(UploadRoad, ThreeHundredFilesInOneWait)
{
    Serve();
    for (int i = 0; i < ManyFiles; ++i) Put("th_" + std::to_string(i) + ".jpg", Bytes(100 + i, unsigned(i)));
    StartWith(Account());
    Script.AnswerMessage(IDOK, FinishMessage);
    Send(60000);
    EXPECT_TRUE(Windows->Terminated());
    EXPECT_EQ(UploaderWindow->DeepestWait(), 1);
    EXPECT_EQ(testsupport::FolderTree(ServerRoot + "/mygallery"), testsupport::FolderTree(Gallery));
    const std::vector<std::string> lines = ProtocolLines();
    // One 226 line is expected per stored file.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Status = 226"), ManyFiles);
}

TEST_P(UploadRoad, AWrongPasswordStopsAndTheNextSendLogsInAfresh)
{
    Serve();
    Put("start.html", "x");
    StartWith(Account("wrong"));
    Send();
    EXPECT_FALSE(Windows->Terminated());
    std::vector<std::string> lines = ProtocolLines();
    // The lines are the five account lines, the command line and three lines for the refused
    // log-in.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[6], "Antwort 5 Done.");
    EXPECT_EQ(lines[7], "Status = 530");
    EXPECT_EQ(lines[8].rfind("Fehler = 530 (530 ", 0), 0u) << lines[8];
    EXPECT_TRUE(UploaderWindow->Button2->Enabled());
    // The account mended, a second Send succeeds in the same run.
    UploaderWindow->Bearbeiten1->Click();
    AccountChooser->ComboBox1->SelectAsUser(0);
    AccountChooser->Button1->Click();
    AccountEditor->Edit4->SetText("secret");
    AccountEditor->Button2->Click();
    Script.AnswerMessage(IDOK, FinishMessage);
    Send();
    EXPECT_TRUE(Windows->Terminated());
    EXPECT_EQ(testsupport::FolderTree(ServerRoot + "/mygallery"), testsupport::FolderTree(Gallery));
}

TEST_P(UploadRoad, TheServerStoppedMidUploadEndsWithAnErrorLine)
{
    Serve({"--die-after", "3"});
    for (int i = 0; i < 5; ++i) Put("th_" + std::to_string(i) + ".jpg", Bytes(50000, unsigned(i)));
    StartWith(Account());
    Send();
    EXPECT_FALSE(Windows->Terminated());
    const std::vector<std::string> lines = ProtocolLines();
    ASSERT_FALSE(lines.empty());
    // The dropped control connection is reported as a 500 error line.
    EXPECT_EQ(lines.back(), "Fehler = 500 (500 Control connection closed.)");
    // Two files were stored before the connection went.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Status = 226"), 2);
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "\xDC" "bertragung beendet!"), lines.end());
    EXPECT_EQ(Script.Pending(), 0u);
    // The third file's store ended before a byte of it went, and the next
    // send has sent nothing yet when it fails.
    EXPECT_EQ(UploaderWindow->Label5->Caption(), "Bytes per File: 0");
    Send();
    EXPECT_EQ(UploaderWindow->Label5->Caption(), "");
}

TEST_P(UploadRoad, AFullDiskOnTheServerEndsWithAnErrorLine)
{
    Serve({"--quota", "100000"});
    for (int i = 0; i < 4; ++i) Put("th_" + std::to_string(i) + ".jpg", Bytes(40000, unsigned(i)));
    StartWith(Account());
    Send();
    EXPECT_FALSE(Windows->Terminated());
    const std::vector<std::string> lines = ProtocolLines();
    ASSERT_FALSE(lines.empty());
    // The server's 452 answer is carried into the error line word for word.
    EXPECT_EQ(lines.back(), "Fehler = 452 (452 Insufficient storage space; transfer aborted.)");
    // Two stores succeed before the 452 answer.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Status = 226"), 2);
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "\xDC" "bertragung beendet!"), lines.end());
}

INSTANTIATE_TEST_SUITE_P(Modes, UploadRoad, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

}  // namespace
}  // namespace sendarotest

namespace sendarotest {
namespace {

// This test uses the plain fixture because the silent server needs no FTP availability check.
TEST_F(SendaroTest, ALogInThatGetsNoAnswerTimesOut)
{
    TSilentServer server;
    testsupport::TempFolder gallery;
    WriteFileBytes(gallery.Path() + "start.html", "x");
    WriteAccountLines(ProgramDir + "kto.dat",
                      {ScrambledAccountLine({"slow", "127.0.0.1", "anna", "secret", server.Port(), "/", "no"})});
    Start({gallery.Path()});
    UploaderWindow->ComboBox1->SelectAsUser(0);
    // The short timeout lets the 10 s wait below cover it.
    UploaderWindow->FtpClient1->SetTimeout(1);
    UploaderWindow->Button2->Click();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The loop stops at 10 s without failing itself; the EXPECT after it reports an upload that is
    // still running.
    while (UploaderWindow->UploadRunning() && std::chrono::steady_clock::now() < end) {
        Windows->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(UploaderWindow->UploadRunning());
    // The timeout appears as a 426 answer to the log-in command.
    EXPECT_EQ(ProtocolLines(), (std::vector<std::string>{"slow", "127.0.0.1", "anna", server.Port(), "/",
                                                         "Executing Requested Command", "Antwort 5 Done.",
                                                         "Status = 426", "Fehler = 426 (426 Timeout)"}));
    EXPECT_TRUE(UploaderWindow->Button2->Enabled());
    EXPECT_FALSE(Windows->Terminated());
}

}  // namespace
}  // namespace sendarotest
