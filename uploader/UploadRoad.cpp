// The gallery upload: "Send..", the chain of steps and its protocol.

#include "platform/controls/TApplication.h"
#include "platform/controls/TDialogs.h"
#include "platform/core/AnsiString.h"
#include "platform/core/Files.h"
#include "platform/core/Program.h"
#include "uploader/AccountStore.h"
#include "uploader/ProtocolWindow.h"
#include "uploader/UploadPlan.h"
#include "uploader/UploaderWindow.h"

namespace {

// The caption of Label5 while a store runs; PUT sets it to zero and the progress event sets it to
// the byte count it reports.
std::string BytesPerFile(int count)
{
    return "Bytes per File: " + IntToStr(count);
}

}  // namespace

void TForm1::Protocol(const std::string& line)
{
    ProtocolWindow->Memo1->Lines().Add(line);
}

// The click does nothing until an account is chosen, the folder exists and the account line is
// whole, so a refused start leaves the progress bar, protocol and fields of the last upload as
// they were.
void TForm1::Button2Click(TObject*)
{
    const int index = ComboBox1->ItemIndex();
    if (index < 0 || index >= AccountList.Count()) {
        ShowMessage("no account selected");
        return;
    }
    const std::string argument = ParamCount() >= 1 ? ParamStr(1) : std::string();
    const std::string gallery = GalleryFolderFromArgument(argument);
    // Without a folder the list stays on the one current at the start.
    const std::string folder = argument.empty() ? FileListBox1->Directory() : gallery;
    if (!DirectoryExists(folder)) {
        ShowMessage("No gallery found");
        return;
    }
    const std::string& line = AccountList.Strings(index);
    if (!IsWholeAccountLine(line)) {
        ShowMessage("The account \"" + StoredAccountName(line) +
                    "\" is damaged in kto.dat. Please enter it again with New.");
        return;
    }
    FGalleryFolder = folder;
    if (argument.empty())
        FileListBox1->Update();  // files may have come since the start
    else
        FileListBox1->SetDirectory(folder);
    Label3->SetCaption(gallery);
    // The file list's names plus the server rules file are split into the names that go and those
    // left out, and the names the listing could not give are passed along to be named to the user.
    TUploadPlan plan = PlanUpload(WithServerRules(folder, FileListBox1->Items().Items()),
                                  FileListBox1->Unrepresentable());
    const std::string refused = RefusedFilesMessage(plan);
    if (!refused.empty())
        ShowMessage(refused);
    // The message naming the left-out files has already been shown, so returning here only keeps
    // the chain from starting.
    if (EveryFileLeftOut(plan))
        return;
    FUploadNames = std::move(plan.Names);
    const int count = static_cast<int>(FUploadNames.size());

    FileIndex = 0;
    LastFileIndex = count - 1;
    ProgressBar1->SetPosition(0);
    // Each of the count + 4 steps calls StepIt once; with 3 files, steps 1 to 7 take the bar from
    // 0 to 7 at the finish.
    ProgressBar1->SetMax(count + 4);
    ProgressBar1->SetStep(1);
    // No file of this upload has been sent yet.
    Label5->SetCaption("");
    ProtocolWindow->Memo1->Lines().Clear();

    // The account is unscrambled only after its line was checked whole at the top.
    const TAccount account = UnscrambledAccount(line);
    Protocol(account.Name);
    Protocol(account.Host);
    Protocol(account.User);
    Protocol(account.Port);
    Protocol(account.Directory);
    FtpClient1->SetHostName(account.Host);
    FtpClient1->SetUserName(account.User);
    FtpClient1->SetPassWord(account.Password);
    FtpClient1->SetPort(account.Port);
    FtpClient1->SetHostDirName(account.Directory);
    FtpClient1->SetDisplayFileFlag(false);

    ProtocolWindow->Show();
    // FRunning must be set before the first step, or the request-done and error events would be
    // ignored; Button2 stays disabled until StopChain, and a finished upload ends the program
    // instead.
    FRunning = true;
    FDeepestWait = 0;
    Button2->SetEnabled(false);
    StepCounter = 1;
    RunSteps(StepCounter);
}

void TForm1::RunSteps(int step)
{
    FNextStep = step;
    if (FInSteps)
        return;
    FInSteps = true;
    try {
        // A request-done event raised inside commands calls RunSteps again; FInSteps makes that
        // call only store FNextStep, which this loop takes after the blocking call returns, so
        // waits never nest.
        while (FNextStep > 0 && FRunning) {
            const int next = FNextStep;
            FNextStep = 0;
            commands(next);
        }
    } catch (...) {
        FInSteps = false;
        StopChain();
        throw;
    }
    FInSteps = false;
}

void TForm1::commands(int step)
{
    // The mode is read again at each step, so switching the radio buttons mid-upload applies to
    // the next command.
    FtpClient1->SetPassive(RadioButton2->Checked());
    ProgressBar1->StepIt();
    Application->ProcessMessages();
    const int files = LastFileIndex + 1;
    if (step == 1) {
        // A connection left open by a refused log-in would refuse the next one.
        if (FtpClient1->Connected()) {
            FtpClient1->Abort();
            Application->ProcessMessages();
        }
        ExecuteCmd(ftpRqConnect, &TFtpClient::Connect);
    } else if (step == 2) {
        TypeSet();
    } else if (step == 3) {
        MKDIR();
    } else if (step >= 4 && step <= files + 3) {
        PUT();
    } else if (step == files + 4) {
        Finish();
    }
}

void TForm1::ExecuteCmd(TFtpRequest request, bool (TFtpClient::*method)())
{
    Protocol("Executing Requested Command");
    Await(request, method);
}

void TForm1::Await(TFtpRequest request, bool (TFtpClient::*method)())
{
    // FAwaited is set before the call because the request-done event can be raised while the
    // blocking call is still running.
    FAwaited = request;
    ++FWaitDepth;
    FDeepestWait = std::max(FDeepestWait, FWaitDepth);
    (FtpClient1->*method)();
    --FWaitDepth;
}

void TForm1::TypeSet()
{
    // Binary is set before the type request so that the request is for binary mode.
    FtpClient1->SetBinary(true);
    Await(ftpRqTypeSet, &TFtpClient::TypeSet);
}

void TForm1::MKDIR()
{
    FtpClient1->SetHostFileName(RemoteGalleryFolder(FtpClient1->HostDirName(), Edit1->Text()));
    FtpClient1->SetDisplayFileFlag(false);
    ExecuteCmd(ftpRqMkd, &TFtpClient::Mkd);
}

void TForm1::PUT()
{
    const std::string& name = FUploadNames[static_cast<std::size_t>(FileIndex)];
    FtpClient1->SetHostFileName(RemoteGalleryFile(FtpClient1->HostDirName(), Edit1->Text(), name));
    FtpClient1->SetLocalFileName(LocalGalleryFile(FGalleryFolder, name));
    FtpClient1->SetBinary(true);
    FtpClient1->SetDisplayFileFlag(false);
    // The index advances before the store, so step 4 sends name 0 and step k sends name k - 4.
    ++FileIndex;
    // A store that fails before its data flows reports no progress at all.
    Label5->SetCaption(BytesPerFile(0));
    ExecuteCmd(ftpRqPut, &TFtpClient::Put);
}

void TForm1::Finish()
{
    // Clearing FAwaited and FRunning before Abort makes the request-done handler ignore the
    // abort's report; Terminate then ends the program.
    FAwaited = ftpRqNone;
    FRunning = false;
    FtpClient1->Abort();
    Protocol("\xDC" "bertragung beendet!");
    ShowMessage("Um Ihre Galerie zu starten geben sie nach dem Zielverzeichnis: \"start.html\" oder "
                "\"page1.html bzw. page1.php\" ein.");
    Application->Terminate();
}

void TForm1::StopChain()
{
    FRunning = false;
    FAwaited = ftpRqNone;
    FNextStep = 0;
    Button2->SetEnabled(true);
}

void TForm1::FtpClient1RequestDone(TObject*, TFtpRequest RqType, WORD Error)
{
    // Only the end of the step in flight drives the chain; an abort's own
    // report after the finish or a stop is not part of it.
    if (!FRunning || RqType != FAwaited)
        return;
    FAwaited = ftpRqNone;
    Protocol("Antwort " + IntToStr(RqType) + " Done.");
    Protocol("Status = " + IntToStr(FtpClient1->StatusCode()));
    if (Error == 0)
        Protocol("Kein Fehler");
    else
        Protocol("Fehler = " + IntToStr(Error) + " (" + FtpClient1->ErrorMessage() + ")");
    if (Error == 0) {
        if (RqType == ftpRqMkd)
            Protocol("Directory is \"" + FtpClient1->DirectoryReply() + "\"");
        ++StepCounter;
        RunSteps(StepCounter);
        return;
    }
    // A 550 reply to the folder step asks whether to go on; OK moves on to the first store, any
    // other answer hides the protocol, aborts and empties the bar.
    if (Error == 550 && StepCounter == 3) {
        if (FolderExistsPrompt->ShowModal() == mrOk) {
            ++StepCounter;
            RunSteps(StepCounter);
            return;
        }
        ProtocolWindow->Hide();
        StopChain();
        FtpClient1->Abort();
        ProgressBar1->SetPosition(0);
        return;
    }
    // Any other error stops the chain with the protocol left open, so the user can read it.
    StopChain();
}

void TForm1::FtpClient1Error(TObject*, const std::string& Msg)
{
    if (!FRunning)
        return;
    Protocol("Fehler (" + Msg + ")");
    StopChain();
}

void TForm1::FtpClient1Progress(TObject*, int Count, bool&)
{
    Label5->SetCaption(BytesPerFile(Count));
}
