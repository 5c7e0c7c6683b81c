// The HTTP client against real servers on loopback: python's file server, a
// python server with the replies it lacks, nginx, and microsocks.

#include "net/THttpCli.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "platform/core/DateTime.h"
#include "tests/support/TempFolder.h"

using namespace nettest;

namespace {

std::string BinaryBody()
{
    std::string body;
    for (int round = 0; round < 40; ++round)
        for (int i = 0; i < 256; ++i)
            body += static_cast<char>(i);
    return body + std::string("\0\0end", 5);
}

class HttpPeerTest : public testing::Test {
protected:
    void SetUp() override
    {
        Http = std::make_unique<THttpCli>(nullptr);
        Http->ReceiveStream = &Body;
        Http->NoDataTimeout = 5000;
        Http->OnRequestDone = [this](TObject*, THttpRequest, WORD error) { Errors.push_back(error); };
    }
    void Get(const std::string& url, THttpRequest kind = httpGET)
    {
        Body.Clear();
        Errors.clear();
        Http->URL = url;
        Http->RunRequest(kind);
        ASSERT_TRUE(PumpUntil([&] { return !Errors.empty(); }, 8000));
    }
    // A server process whose port comes on its first line of output.
    std::unique_ptr<PeerProcess> StartPython(const std::vector<std::string>& arguments, std::uint16_t& port)
    {
        port = 0;
        if (SystemPython().empty())
            return nullptr;
        std::vector<std::string> all{SystemPython(), "-u"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        auto process = std::make_unique<PeerProcess>(all);
        std::string line = process->ReadLine();
        if (!line.empty())
            port = static_cast<std::uint16_t>(std::stoi(line));
        return process;
    }
    std::unique_ptr<PeerProcess> StartHttpPeer(std::uint16_t& port, bool http11 = false)
    {
        std::vector<std::string> arguments{std::string(GALLERY_SOURCE_DIR) + "/tests/net/peers/http_peer.py"};
        if (http11)
            arguments.push_back("--http11");
        return StartPython(arguments, port);
    }

    std::unique_ptr<THttpCli> Http;
    TMemoryStream Body;
    std::vector<WORD> Errors;
};

TEST_F(HttpPeerTest, PythonFileServer)
{
    if (SystemPython().empty())
        GTEST_SKIP() << "python3 is not installed";
    testsupport::TempFolder folder;
    std::filesystem::create_directory(folder.Path() + "dir");
    std::ofstream(folder.Path() + "dir/page.html") << "<p>page</p>";
    std::ofstream(folder.Path() + "version_vx.html") << "<version>3.3.1</version>";
    std::uint16_t port = FreePort();
    PeerProcess server({SystemPython(), "-m", "http.server", "--bind", "127.0.0.1", "--directory", folder.Path(),
                        std::to_string(port)});
    ASSERT_TRUE(WaitListening(port));
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    Get(base + "/version_vx.html");
    EXPECT_EQ(Http->StatusCode(), 200);
    EXPECT_EQ(Http->ContentLength(), 24);
    EXPECT_EQ(Body.Bytes(), "<version>3.3.1</version>");

    // Asked only for a newer file, or only for the header, the server sends
    // no body.
    Http->ModifiedSince = EncodeDate(2100, 1, 1);
    Get(base + "/version_vx.html");
    EXPECT_EQ(Http->StatusCode(), 304);
    EXPECT_EQ(Http->ReasonPhrase(), "Not Modified");
    EXPECT_EQ(Http->RcvdCount(), 0);
    Http->ModifiedSince = 0;
    Get(base + "/version_vx.html", httpHEAD);
    EXPECT_EQ(Http->StatusCode(), 200);
    EXPECT_EQ(Http->ContentLength(), 24);
    EXPECT_EQ(Http->RcvdCount(), 0);
    EXPECT_EQ(Errors, (std::vector<WORD>{0}));

    // A folder without its final "/" is relocated to "/dir/".
    std::vector<std::string> locations;
    Http->OnLocationChange = [&](TObject*) { locations.push_back(Http->Location()); };
    Get(base + "/dir");
    EXPECT_EQ(locations, (std::vector<std::string>{base + "/dir/"}));
    EXPECT_EQ(Http->StatusCode(), 200);
    EXPECT_NE(Body.Bytes().find("page.html"), std::string::npos);
    EXPECT_EQ(Http->DocumentName(), "document.htm");

    // An error reply closes the connection after its header; what of its
    // body had come is delivered.
    Get(base + "/missing.html");
    EXPECT_EQ(Http->StatusCode(), 404);
    EXPECT_EQ(Http->ReasonPhrase(), "File not found");
    EXPECT_EQ(Http->RcvdCount(), static_cast<int>(Body.Bytes().size()));
}

TEST_F(HttpPeerTest, PythonScriptedReplies)
{
    for (bool http11 : {false, true}) {
        SCOPED_TRACE(http11 ? "HTTP/1.1 replies" : "HTTP/1.0 replies");
        std::uint16_t port = 0;
        auto server = StartHttpPeer(port, http11);
        if (port == 0)
            GTEST_SKIP() << "python3 is not installed or the peer did not start";
        const std::string base = "http://127.0.0.1:" + std::to_string(port);

        Get(base + "/auth");
        EXPECT_EQ(Http->StatusCode(), 401);
        EXPECT_EQ(Http->ReasonPhrase(), "Unauthorized");
        Get("http://gallery:s3cret@127.0.0.1:" + std::to_string(port) + "/auth");
        EXPECT_EQ(Http->StatusCode(), 200);
        EXPECT_EQ(Body.Bytes(), "welcome");
        Http->Username.clear();
        Http->Password.clear();

        Get(base + "/absolute");
        EXPECT_EQ(Http->StatusCode(), 200);
        EXPECT_EQ(Body.Bytes(), "target reached");
        EXPECT_EQ(Http->Location(), base + "/target");

        Get(base + "/loop");
        EXPECT_EQ(Http->StatusCode(), 302);
        EXPECT_EQ(Http->ReasonPhrase(), "too many relocations");

        Get(base + "/tls");
        EXPECT_EQ(Http->StatusCode(), 301);
        EXPECT_EQ(Http->RcvdCount(), 0);

        Get(base + "/zero");
        EXPECT_EQ(Http->StatusCode(), 200);
        EXPECT_EQ(Http->ContentLength(), 0);
        EXPECT_EQ(Http->RcvdCount(), 0);

        Get(base + "/binary");
        EXPECT_EQ(Body.Bytes(), BinaryBody());

        Get(base + "/notmodified");
        EXPECT_EQ(Http->StatusCode(), 304);
        EXPECT_EQ(Http->ReasonPhrase(), "Not Modified");
        EXPECT_EQ(Http->ContentLength(), 24);
        EXPECT_EQ(Http->RcvdCount(), 0);

        if (!http11) {
            Get(base + "/nolength");
            EXPECT_EQ(Http->ContentLength(), -1);
            EXPECT_EQ(Body.Bytes(), "no length given");
        }

        Http->NoDataTimeout = 400;
        auto start = std::chrono::steady_clock::now();
        Get(base + "/silent");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        EXPECT_EQ(Http->StatusCode(), 404);
        EXPECT_EQ(Http->ReasonPhrase(), "Timeout");
        Http->NoDataTimeout = 5000;
    }
}

// nginx with a configuration of its own in a temporary folder.
class Nginx {
public:
    explicit Nginx(const std::string& folder)
    {
        if (access("/usr/sbin/nginx", X_OK) != 0)
            return;
        std::uint16_t port = FreePort();
        std::uint16_t proxyPort = FreePort();
        std::ofstream(folder + "users") << "gallery:{PLAIN}s3cret\n";
        std::ofstream(folder + "binary.dat", std::ios::binary) << BinaryBody();
        std::filesystem::create_directory(folder + "private");
        std::ofstream(folder + "private/index.txt") << "inside";
        const std::string p = std::to_string(port);
        std::ofstream(folder + "nginx.conf")
            << "daemon off;\nmaster_process off;\npid " << folder << "nginx.pid;\nerror_log " << folder
            << "error.log;\nevents { worker_connections 64; }\nhttp {\n"
            << "  access_log off;\n  client_body_temp_path " << folder << "body;\n  proxy_temp_path " << folder
            << "proxy;\n  fastcgi_temp_path " << folder << "fcgi;\n  uwsgi_temp_path " << folder
            << "uwsgi;\n  scgi_temp_path " << folder << "scgi;\n"
            << "  server {\n    listen 127.0.0.1:" << p << ";\n    root " << folder << ";\n"
            << "    location = /ok { default_type text/plain; return 200 'hello from nginx'; }\n"
            << "    location = /zero { return 200 ''; }\n"
            << "    location = /moved { return 302 http://127.0.0.1:" << p << "/ok; }\n"
            << "    location /private/ { auth_basic test; auth_basic_user_file " << folder << "users; }\n"
            << "  }\n"
            << "  server {\n    listen 127.0.0.1:" << proxyPort << ";\n"
            << "    location / {\n      if ($http_proxy_authorization != 'Basic cHU6cHA=') { return 407; }\n"
            << "      proxy_pass http://127.0.0.1:" << p << ";\n    }\n  }\n}\n";
        Process = std::make_unique<PeerProcess>(
            std::vector<std::string>{"/usr/sbin/nginx", "-p", folder, "-c", folder + "nginx.conf"});
        if (WaitListening(port) && WaitListening(proxyPort)) {
            Port = port;
            ProxyPort = proxyPort;
        }
    }
    std::unique_ptr<PeerProcess> Process;
    std::uint16_t Port = 0;
    std::uint16_t ProxyPort = 0;
};

TEST_F(HttpPeerTest, Nginx)
{
    testsupport::TempFolder folder;
    Nginx nginx(folder.Path());
    if (nginx.Port == 0)
        GTEST_SKIP() << "nginx-light is not installed or did not start";
    const std::string base = "http://127.0.0.1:" + std::to_string(nginx.Port);

    Get(base + "/ok");
    EXPECT_EQ(Http->ReplyHeader()[0], "HTTP/1.1 200 OK");
    EXPECT_EQ(Http->StatusCode(), 200);
    EXPECT_EQ(Body.Bytes(), "hello from nginx");

    Get(base + "/moved");
    EXPECT_EQ(Http->Location(), base + "/ok");
    EXPECT_EQ(Body.Bytes(), "hello from nginx");

    Get(base + "/zero");
    EXPECT_EQ(Http->StatusCode(), 200);
    EXPECT_EQ(Http->ContentLength(), 0);
    EXPECT_EQ(Http->RcvdCount(), 0);

    Get(base + "/private/index.txt");
    EXPECT_EQ(Http->StatusCode(), 401);
    Http->Username = "gallery";
    Http->Password = "s3cret";
    Get(base + "/private/index.txt");
    EXPECT_EQ(Http->StatusCode(), 200);
    EXPECT_EQ(Body.Bytes(), "inside");
    Http->Username.clear();

    Get(base + "/binary.dat");
    EXPECT_EQ(Body.Bytes(), BinaryBody());

    // The second server block is a forward proxy that wants credentials.
    Http->Proxy = "127.0.0.1";
    Http->ProxyPort = std::to_string(nginx.ProxyPort);
    Get(base + "/ok");
    EXPECT_EQ(Http->StatusCode(), 407);
    Http->ProxyUsername = "pu";
    Http->ProxyPassword = "pp";
    Get(base + "/moved");
    EXPECT_EQ(Http->StatusCode(), 200);
    EXPECT_EQ(Body.Bytes(), "hello from nginx");
}

TEST_F(HttpPeerTest, ThroughMicrosocks)
{
    if (access("/usr/bin/microsocks", X_OK) != 0)
        GTEST_SKIP() << "microsocks is not installed";
    std::uint16_t port = 0;
    auto server = StartHttpPeer(port);
    if (port == 0)
        GTEST_SKIP() << "python3 is not installed or the peer did not start";
    std::uint16_t socksPort = FreePort();
    auto socks = std::make_unique<PeerProcess>(std::vector<std::string>{
        "/usr/bin/microsocks", "-i", "127.0.0.1", "-p", std::to_string(socksPort)});
    ASSERT_TRUE(WaitListening(socksPort));
    Http->SetSocksServer("127.0.0.1");
    Http->SetSocksPort(std::to_string(socksPort));
    Http->SetSocksLevel("5");
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    int socksConnected = 0;
    Http->OnSocksConnected = [&](TObject*, WORD error) { socksConnected += error == 0; };

    // A relocation and a second request use the proxy again.
    Get(base + "/absolute");
    EXPECT_EQ(Body.Bytes(), "target reached");
    Get(base + "/binary");
    EXPECT_EQ(Body.Bytes(), BinaryBody());
    EXPECT_EQ(socksConnected, 3);
    EXPECT_EQ(Http->SocksServer(), "127.0.0.1");
    EXPECT_EQ(Http->Socket().SocksServer(), "127.0.0.1") << "given back after the socket's reset at close";
    EXPECT_EQ(Http->Socket().SocksPort(), std::to_string(socksPort));

    // With the proxy gone the request fails rather than going direct.
    socks.reset();
    Get(base + "/target");
    EXPECT_EQ(Http->StatusCode(), 404);
    EXPECT_EQ(Http->RcvdCount(), 0);
}

}  // namespace
