/*
 * Wraps the codec for tests: LoadGif loads bytes into a fresh image while collecting warnings, the
 * GIFException text and the final stream position; SaveGif writes an image back to bytes. Other
 * helpers read and write files, run shell commands under a 60-second timeout, make temporary
 * folders and read resident memory.
 */
#include "GifTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/core/TStream.h"
#include "tests/support/TempFolder.h"
#include "tests/support/CommandOutput.h"

TLoadResult LoadGif(const std::string& bytes)
{
    TLoadResult result;
    // The handler appends to this call's result, so warnings appear in the order they are raised.
    result.Image->OnGIFWarning = [&result](TObject*, int, const std::string& message) {
        result.Warnings.push_back(message);
    };
    TMemoryStream stream(bytes);
    try {
        result.Image->LoadFromStream(stream);
    } catch (const GIFException& e) {
        result.Error = e.what();
    }
    // Recorded after success or failure alike; tests compare it with zero to check that a refused
    // load rewinds.
    result.PositionAfter = stream.Position();
    // Cleared because the handler refers to this function's local result, which the image outlives
    // once returned.
    result.Image->OnGIFWarning = nullptr;
    return result;
}

std::string SaveGif(TGIFImage& image)
{
    TMemoryStream stream;
    image.SaveToStream(stream);
    return stream.Bytes();
}

std::string ReadBinaryFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBinaryFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

int RunCommand(const std::string& command, std::string& output)
{
    // `timeout 60` kills a command that hangs, and `2>&1` puts stderr into the same output as
    // stdout.
    testsupport::TCommandResult result = testsupport::RunShellCommand("timeout 60 " + command + " 2>&1");
    output = std::move(result.Output);
    return result.Status;
}

bool HaveTool(const std::string& name)
{
    std::string output;
    // `command -v` exits zero only when the name resolves to a command.
    return RunCommand("sh -c \"command -v " + name + "\"", output) == 0;
}

std::string TempFolder(const std::string&)
{
    // Each lives until the test program ends.
    static std::vector<std::unique_ptr<testsupport::TempFolder>> made;
    // The static vector keeps every folder alive until program exit, when its destructor removes
    // it; the name argument is ignored.
    made.push_back(std::make_unique<testsupport::TempFolder>());
    const std::string& path = made.back()->Path();
    // Returns Path() without its last character.
    return path.substr(0, path.size() - 1);
}

std::string TestDataDir()
{
    return GALLERY_TESTDATA_DIR;
}

std::string GIFErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const GIFException& e) {
        return e.what();
    }
    return "";
}

// Reads the VmRSS line of /proc/self/status, given in kB, and converts it to bytes; returns 0 when
// the file or the line is absent.
std::int64_t ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return 0;
}

std::string FuzzFinding(const std::string& name)
{
    return ReadBinaryFile(std::string(GALLERY_SOURCE_DIR) + "/tests/data/gif/fuzz/" + name);
}
