/*
 * Turns the program's folder argument and the account's folders into local and remote gallery
 * paths, and decides which listed files go. Names listed from the folder pass through
 * WithServerRules, and then PlanUpload splits them into names to send and names refused.
 * EveryFileLeftOut and RefusedFilesMessage read the resulting plan to tell the user what was left
 * out.
 */
#include "uploader/UploadPlan.h"

#include "net/LineBreaks.h"
#include "platform/core/AnsiString.h"
#include "platform/core/Files.h"
#include "shared/veskotools.h"

std::string GalleryFolderFromArgument(const std::string& argument)
{
    std::string folder = argument;
    // Reverses the "*" for blanks that the caller puts into the argument, as the tests' StartWith
    // does.
    ReplaceText("*", " ", folder, 1);
    return folder;
}

std::string RemoteGalleryFolder(const std::string& hostDir, const std::string& destination)
{
    // hostDir and destination are joined without a separator, so "/" and "mygallery" give
    // "/mygallery"; Cp1252ToUtf8 then converts the result.
    return Cp1252ToUtf8(hostDir + destination);
}

std::string RemoteGalleryFile(const std::string& hostDir, const std::string& destination, const std::string& name)
{
    return Cp1252ToUtf8(hostDir + destination + "/" + name);
}

std::string LocalGalleryFile(const std::string& folder, const std::string& name)
{
    return IncludeTrailingPathDelimiter(folder) + name;
}

std::vector<std::string> WithServerRules(const std::string& folder, std::vector<std::string> listed)
{
    const std::string rules = ".htaccess";
    // Only .htaccess is added, after the listed names, and only if it exists in the folder.
    if (FileExists(LocalGalleryFile(folder, rules)))
        listed.push_back(rules);
    return listed;
}

bool FtpCannotCarry(const std::string& name)
{
    // A name holding CR or LF would break the CRLF-ended FTP command line it travels in.
    return HoldsLineBreak(name);
}

TUploadPlan PlanUpload(const std::vector<std::string>& listed, const std::vector<std::string>& unrepresentable)
{
    TUploadPlan plan;
    for (const std::string& name : listed)
        (FtpCannotCarry(name) ? plan.Refused : plan.Names).push_back(name);
    plan.Unrepresentable = unrepresentable;
    return plan;
}

bool EveryFileLeftOut(const TUploadPlan& plan)
{
    // True only when nothing is left to send and something was left out. An empty folder gives
    // false, so the upload still logs in and makes the folder.
    return plan.Names.empty() && !(plan.Refused.empty() && plan.Unrepresentable.empty());
}

std::string RefusedFilesMessage(const TUploadPlan& plan)
{
    std::string text;
    // Paragraphs are separated by a blank line; the first one gets no leading break.
    const auto paragraph = [&text](const std::string& part) { text += (text.empty() ? "" : "\r\n\r\n") + part; };
    if (!plan.Refused.empty()) {
        std::string part = "These files cannot be sent by FTP, their names hold a line break; they are left out:";
        for (std::string name : plan.Refused) {
            // CR and LF are shown as <CR> and <LF>, so "bad\nname.jpg" reads "bad<LF>name.jpg".
            ReplaceText("\r", "<CR>", name, 1);
            ReplaceText("\n", "<LF>", name, 1);
            part += "\r\n" + name;
        }
        paragraph(part);
    }
    if (!plan.Unrepresentable.empty()) {
        std::string part = "These files cannot be sent, their names hold letters outside Windows-1252 "
                           "(shown by their bytes); they are left out:";
        // These names arrive already written as their bytes and are listed as given.
        for (const std::string& name : plan.Unrepresentable)
            part += "\r\n" + name;
        paragraph(part);
    }
    if (EveryFileLeftOut(plan))
        paragraph("There is no gallery file to send in this folder; nothing was sent.");
    // The text is empty when nothing was left out.
    return text;
}
