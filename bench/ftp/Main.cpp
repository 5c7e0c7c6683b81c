// A gallery (200 files of 50 to 500 KB) and one 200 MB file, stored on and
// fetched back from pyftpdlib on loopback: through TFtpClient (passive, a
// session of its own per job), and through curl (one invocation per job, so
// one session too) against the same server in the same run. Prints the
// times, each the median of three rounds, so that a transfer that dragged
// once decides nothing; the ratios for the big file alone (where only
// throughput counts) and, last, the ratios of ours to curl's over everything.
// A round in which curl gave up on a stalled transfer is timed again; when a
// transfer of ours fails, or curl's keep failing, it says what failed and
// prints no figures.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/common/GuardedRounds.h"
#include "net/TFtpClient.h"
#include "platform/loop/Messages.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The blocking wait opened for the download and the quit, which have no
// blocking form.
class BenchClient : public TFtpClient {
public:
    using TFtpClient::TFtpClient;
    bool Retrieve() { return Synchronize(&TCustomFtpCli::StartRetrieve); }
    bool Quit() { return Synchronize(&TCustomFtpCli::StartQuit); }
};

struct Server {
    pid_t pid = -1;
    int port = 0;
    int input = -1;  // the server ends when this closes
    int output = -1;
};

Server StartServer(const std::string& root)
{
    Server server;
    int out[2], in[2];
    if (pipe(out) != 0 || pipe(in) != 0)
        return server;
    std::string script = std::string(GALLERY_SOURCE_DIR) + "/tests/net/peers/ftp_server.py";
    std::vector<std::string> arguments{"/usr/bin/python3", script, root, "bench", "bench"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    if (posix_spawn(&server.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        server.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(in[0]);
    server.input = in[1];
    char line[32] = {};
    ssize_t n = server.pid > 0 ? read(out[0], line, sizeof line - 1) : 0;
    // Kept open: a server writing to a closed pipe would die of it.
    server.output = out[0];
    if (n > 0)
        server.port = std::atoi(line);
    return server;
}

void WriteRandom(const fs::path& file, std::size_t size, std::mt19937& generator)
{
    std::vector<char> bytes(size);
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xFF);
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What failed, "" when the command succeeded.
std::string Run(const std::string& command)
{
    int status = std::system(command.c_str());
    return status == 0 ? "" : command + " ended with " + std::to_string(status);
}

}  // namespace

int main()
{
    // A closed standard input would make a pipe take descriptor 0.
    if (fcntl(0, F_GETFD) < 0)
        open("/dev/null", O_RDONLY);
    if (access("/usr/bin/python3", X_OK) != 0 || access("/usr/bin/curl", X_OK) != 0) {
        std::printf("python3-pyftpdlib or curl missing: no figures\n");
        return 0;
    }
    fs::path work = fs::temp_directory_path() / ("bench-ftp-" + std::to_string(getpid()));
    fs::create_directories(work / "root");
    fs::create_directories(work / "gallery");
    fs::create_directories(work / "back");
    std::mt19937 generator(20);
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) {
        names.push_back("p" + std::to_string(i) + ".jpg");
        WriteRandom(work / "gallery" / names.back(), 50 * 1024 + generator() % (450 * 1024), generator);
    }
    WriteRandom(work / "big.bin", 200u << 20, generator);

    Server server = StartServer((work / "root").string() + "/");
    if (server.port == 0) {
        std::printf("pyftpdlib did not start: no figures\n");
        return 1;
    }
    std::string url = "ftp://bench:bench@127.0.0.1:" + std::to_string(server.port) + "/";

    // A session per job, as curl has: no session waits idle while curl
    // works, to be closed by the server's idle limit.
    auto ourJob = [&](const std::vector<std::string>& files, const fs::path& folder, bool put) -> std::string {
        BenchClient client(nullptr);
        client.SetHostName("127.0.0.1");
        client.SetPort(std::to_string(server.port));
        client.SetUserName("bench");
        client.SetPassWord("bench");
        client.SetPassive(true);
        client.SetTimeout(60);
        if (!client.Connect() || !client.TypeSet())
            return "no session: " + client.ErrorMessage();
        for (const std::string& name : files) {
            client.SetLocalFileName(((put ? folder : work / "back") / name).string());
            client.SetHostFileName(name);
            if (!(put ? client.Put() : client.Retrieve()))
                return (put ? "put " : "get ") + name + ": " + client.ErrorMessage();
        }
        client.Quit();
        return "";
    };
    // curl takes its jobs from a config file: one session for all of them.
    // A transfer slower than 1 KB/s for 15 s is a stall it gives up on.
    auto config = [&](const std::string& file, const std::vector<std::string>& files, const fs::path& folder,
                      bool put) {
        std::ofstream out(work / file);
        for (const std::string& name : files)
            out << (put ? "upload-file" : "output") << " = \"" << ((put ? folder : work / "back") / name).string()
                << "\"\nurl = \"" << url << name << "\"\n";
        return "curl -s -S --ftp-pasv --speed-limit 1024 --speed-time 15 -K " + (work / file).string();
    };
    std::vector<std::string> big{"big.bin"};
    std::string curlGalleryPut = config("gput.cfg", names, work / "gallery", true);
    std::string curlGalleryGet = config("gget.cfg", names, work, false);
    std::string curlBigPut = config("bput.cfg", big, work, true);
    std::string curlBigGet = config("bget.cfg", big, work, false);

    std::string failure;
    // The medians of one job, or zeros once a failure stands.
    auto measure = [&](const char* job, const std::vector<std::string>& files, const fs::path& folder, bool put,
                       const std::string& curl) -> std::pair<double, double> {
        if (!failure.empty())
            return {0, 0};
        GuardedTimes result = GuardedPairedMedianMs(
            3, 3, [&] { return ourJob(files, folder, put); }, [&] { return Run(curl); });
        if (!result.Times) {
            failure = std::string(job) + ", " + result.Failure;
            return {0, 0};
        }
        return *result.Times;
    };
    auto [galleryPut, curlGalleryPutMs] = measure("gallery put", names, work / "gallery", true, curlGalleryPut);
    auto [galleryGet, curlGalleryGetMs] = measure("gallery get", names, work, false, curlGalleryGet);
    auto [bigPut, curlBigPutMs] = measure("200 MB put", big, work, true, curlBigPut);
    auto [bigGet, curlBigGetMs] = measure("200 MB get", big, work, false, curlBigGet);
    std::error_code error;
    bool same = fs::file_size(work / "back" / "big.bin", error) == (200u << 20);

    close(server.input);
    close(server.output);
    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
    fs::remove_all(work, error);
    if (failure.empty() && !same)
        failure = "200 MB get: the file came back with another size";
    if (!failure.empty()) {
        std::printf("a transfer failed (%s): no figures\n", failure.c_str());
        return 1;
    }
    std::printf("gallery  TFtpClient put %6.0f ms, get %6.0f ms; curl put %6.0f ms, get %6.0f ms\n", galleryPut,
                galleryGet, curlGalleryPutMs, curlGalleryGetMs);
    std::printf("200 MB   TFtpClient put %6.0f ms, get %6.0f ms; curl put %6.0f ms, get %6.0f ms\n", bigPut, bigGet,
                curlBigPutMs, curlBigGetMs);
    std::printf("200 MB alone: put/curl %.2f, get/curl %.2f\n", bigPut / curlBigPutMs, bigGet / curlBigGetMs);
    std::printf("ftp put/curl: %.2f\n", (galleryPut + bigPut) / (curlGalleryPutMs + curlBigPutMs));
    std::printf("ftp get/curl: %.2f\n", (galleryGet + bigGet) / (curlGalleryGetMs + curlBigGetMs));
    return 0;
}
