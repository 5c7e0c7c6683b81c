/*
 * An HTTP/1.0 client component that runs one request at a time on socket events delivered on its
 * own thread. StartRequest (or RunRequest, which also pumps messages until the request ends)
 * resolves the host, connects, sends the header and, for POST, the body block by block on each
 * data-sent event. Received bytes are split into header lines for ReadHeaderLine, then handed
 * whole to ReadBodyLine through FNext. Every ending goes through MarkReady, which posts a message
 * tagged with FSerial to the hidden window. That message restores the SOCKS settings and sets
 * httpReady, which posts the request-done message, so OnRequestDone always comes after the handler
 * that ended the request returns. A relocation closes the connection and posts a fresh lookup the
 * same way.
 */
#include "net/THttpCli.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "net/ESocketException.h"
#include "net/LineBreaks.h"
#include "platform/controls/Properties.h"
#include "platform/controls/TApplication.h"
#include "platform/core/AnsiString.h"
#include "platform/loop/Messages.h"
#include "platform/loop/Window.h"

namespace {

// Messages the component posts to its own window. SET_READY and LOGIN carry the request serial in
// wParam, so one posted for an earlier request is ignored once StartRequest has raised FSerial.
constexpr UINT WM_HTTP_REQUEST_DONE = WM_USER + 1;
constexpr UINT WM_HTTP_SET_READY = WM_USER + 2;
constexpr UINT WM_HTTP_LOGIN = WM_USER + 3;
constexpr UINT_PTR TimeoutTimerId = 1;

// The text up to the first c, or all of it when c is absent (find gives npos and substr(0, npos)
// takes the whole). For example, "/a/b?x=1" cut before '?' gives "/a/b".
std::string CutBefore(std::string_view s, char c) { return std::string(s.substr(0, s.find(c))); }

std::string WithPort(const std::string& host, const std::string& port)
{
    // The default port 80 is left out of a URL: ("h", "8080") gives "h:8080", while ("h", "80")
    // and ("h", "") give "h".
    return port.empty() || port == "80" ? host : host + ":" + port;
}

}  // namespace

// ---------------------------------------------------------------- life

THttpCli::THttpCli(TComponent* AOwner) : TComponent(AOwner)
{
    // The window must exist before any request, because timeouts, readiness and relocations all
    // arrive as its messages.
    AllocateWindow();
    FCtrlSocket = std::make_unique<TWSocket>(nullptr);
    TWSocket& s = *FCtrlSocket;
    // Installs the ordinary close handler. StartRequest and several ending paths reinstall it,
    // because a relocation swaps in another one.
    BindSessionClosed(false);
    s.OnDataAvailable = [this](TObject*, WORD error) { HandleSocketData(error); };
    s.OnSessionConnected = [this](TObject*, WORD error) { HandleSocketConnected(error); };
    s.OnDataSent = [this](TObject*, WORD error) { HandleSocketSent(error); };
    s.OnDnsLookupDone = [this](TObject*, WORD error) { HandleSocketLookupDone(error); };
    s.OnSocksError = [this](TObject*, int error, const std::string& msg) {
        Fire(*this, OnSocksError, this, error, msg);
    };
    s.OnSocksConnected = [this](TObject*, WORD error) { Fire(*this, OnSocksConnected, this, error); };
    // Synchronous socket calls report some failures only through this event. StartLookup and
    // HandleSocketLookupDone clear the flag, make the call, and then test it.
    s.OnError = [this](TObject*) {
        FSocketErrorFired = true;
        Fire(*this, OnSocketError, this);
    };
    s.OnBgException = [this](TObject*, const std::exception& e, bool&) { HandleBgException(e); };
}

// The timer goes first, and the socket's handlers are cleared before the socket is destroyed, so
// closing it during destruction calls back into no member of the client.
THttpCli::~THttpCli()
{
    if (FWindowHandle)
        KillTimer(FWindowHandle, TimeoutTimerId);
    TWSocket& s = *FCtrlSocket;
    s.OnSessionClosed = nullptr;
    s.OnDataAvailable = nullptr;
    s.OnSessionConnected = nullptr;
    s.OnDataSent = nullptr;
    s.OnDnsLookupDone = nullptr;
    s.OnBgException = nullptr;
    FCtrlSocket.reset();
    DeallocateWindow();
}

void THttpCli::AllocateWindow()
{
    FWindowHandle = AllocateHWnd([this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // Only the component's own messages and its timer go to WndProc. Everything else gets
        // default handling.
        if (message == WM_HTTP_REQUEST_DONE || message == WM_HTTP_SET_READY || message == WM_HTTP_LOGIN ||
            message == WM_TIMER) {
            WndProc(message, wParam, lParam);
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    });
}

void THttpCli::DeallocateWindow()
{
    if (FWindowHandle)
        DeallocateHWnd(FWindowHandle);
    FWindowHandle = 0;
}

void THttpCli::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_HTTP_REQUEST_DONE:
        // The request kind and the error code come from the values FireRequestDone packed into
        // wParam and lParam when it posted the message.
        Fire(*this, OnRequestDone, this, static_cast<THttpRequest>(wParam), static_cast<WORD>(lParam));
        break;
    case WM_HTTP_SET_READY:
        // ApplySocks runs before the state turns ready, so SOCKS settings the socket refused while
        // it was busy are applied once it is closed.
        if (wParam == FSerial) {
            ApplySocks();
            SetState(httpReady);
        }
        break;
    case WM_HTTP_LOGIN:
        // A relocation's lookup starts only if nothing (a timeout, an exception) ended the request
        // after the message was posted.
        if (wParam == FSerial && !FEnded)
            StartLookup();
        break;
    case WM_TIMER:
        if (wParam == TimeoutTimerId)
            HandleTimeout();
        break;
    default: break;
    }
}

const TPropertyTable& THttpCli::PropertyTable()
{
    // Built once on first use, on top of TComponent's table. Plain strings and the flags are read
    // and written directly, while the multithreading and SOCKS entries go through setters that
    // also update the socket.
    static const TPropertyTable table = [] {
        TPropertyTable t(&TComponent::PropertyTable());
        // Registers a string field by pointer to member, with one getter and one setter lambda per
        // name.
        auto text = [&t](const char* name, std::string THttpCli::*member) {
            t.String<THttpCli>(name, [member](const THttpCli& c) -> const std::string& { return c.*member; },
                               [member](THttpCli& c, const std::string& v) { c.*member = v; });
        };
        text("URL", &THttpCli::URL);
        text("LocalAddr", &THttpCli::LocalAddr);
        text("Proxy", &THttpCli::Proxy);
        text("ProxyPort", &THttpCli::ProxyPort);
        text("Sender", &THttpCli::Sender);
        text("Agent", &THttpCli::Agent);
        text("Accept", &THttpCli::Accept);
        text("AcceptLanguage", &THttpCli::AcceptLanguage);
        text("Reference", &THttpCli::Reference);
        text("Username", &THttpCli::Username);
        text("Password", &THttpCli::Password);
        text("ProxyUsername", &THttpCli::ProxyUsername);
        text("ProxyPassword", &THttpCli::ProxyPassword);
        t.Bool<THttpCli>("NoCache", [](const THttpCli& c) { return c.NoCache; },
                         [](THttpCli& c, bool v) { c.NoCache = v; });
        t.DateTime<THttpCli>("ModifiedSince", [](const THttpCli& c) { return c.ModifiedSince; },
                             [](THttpCli& c, TDateTime v) { c.ModifiedSince = v; });
        text("Cookie", &THttpCli::Cookie);
        text("ContentTypePost", &THttpCli::ContentTypePost);
        text("ContentRangeBegin", &THttpCli::ContentRangeBegin);
        text("ContentRangeEnd", &THttpCli::ContentRangeEnd);
        t.Bool<THttpCli>("MultiThreaded", &THttpCli::MultiThreaded, &THttpCli::SetMultiThreaded);
        t.String<THttpCli>("SocksServer", &THttpCli::SocksServer, &THttpCli::SetSocksServer);
        t.String<THttpCli>("SocksLevel", &THttpCli::SocksLevel, &THttpCli::SetSocksLevel);
        t.String<THttpCli>("SocksPort", &THttpCli::SocksPort, &THttpCli::SetSocksPort);
        t.String<THttpCli>("SocksUsercode", &THttpCli::SocksUsercode, &THttpCli::SetSocksUsercode);
        t.String<THttpCli>("SocksPassword", &THttpCli::SocksPassword, &THttpCli::SetSocksPassword);
        t.Enum<THttpCli, TSocksAuthentication>("SocksAuthentication", &THttpCli::SocksAuthentication,
                                               &THttpCli::SetSocksAuthentication,
                                               {"socksNoAuthentication", "socksAuthenticateUsercode"});
        // The plain notify events share one signature and are registered in a loop. The events
        // below each carry other arguments.
        for (auto [name, member] : std::initializer_list<std::pair<const char*, TNotifyEvent THttpCli::*>>{
                 {"OnStateChange", &THttpCli::OnStateChange},
                 {"OnSessionConnected", &THttpCli::OnSessionConnected},
                 {"OnRequestHeaderBegin", &THttpCli::OnRequestHeaderBegin},
                 {"OnRequestHeaderEnd", &THttpCli::OnRequestHeaderEnd},
                 {"OnHeaderBegin", &THttpCli::OnHeaderBegin},
                 {"OnHeaderEnd", &THttpCli::OnHeaderEnd},
                 {"OnHeaderData", &THttpCli::OnHeaderData},
                 {"OnDocBegin", &THttpCli::OnDocBegin},
                 {"OnDocEnd", &THttpCli::OnDocEnd},
                 {"OnSendBegin", &THttpCli::OnSendBegin},
                 {"OnSendEnd", &THttpCli::OnSendEnd},
                 {"OnLocationChange", &THttpCli::OnLocationChange},
                 {"OnTrace", &THttpCli::OnTrace},
                 {"OnSocketError", &THttpCli::OnSocketError}})
            t.EventHandler<THttpCli>(name, member);
        t.EventHandler<THttpCli>("OnDocData", &THttpCli::OnDocData);
        t.EventHandler<THttpCli>("OnSendData", &THttpCli::OnSendData);
        t.EventHandler<THttpCli>("OnCommand", &THttpCli::OnCommand);
        t.EventHandler<THttpCli>("OnCookie", &THttpCli::OnCookie);
        t.EventHandler<THttpCli>("OnRequestDone", &THttpCli::OnRequestDone);
        t.EventHandler<THttpCli>("OnBeforeHeaderSend", &THttpCli::OnBeforeHeaderSend);
        t.EventHandler<THttpCli>("OnSocksConnected", &THttpCli::OnSocksConnected);
        t.EventHandler<THttpCli>("OnSocksError", &THttpCli::OnSocksError);
        t.EventHandler<THttpCli>("OnSocksAuthState", &THttpCli::OnSocksAuthState);
        return t;
    }();
    return table;
}

void RegisterHttpCli() { RegisterComponentClass<THttpCli>("THttpCli"); }

void THttpCli::SetMultiThreaded(bool value)
{
    // The flag also picks how RunRequest waits: its own PeekMessage loop when set, else the
    // application's message step.
    FMultiThreaded = value;
    FCtrlSocket->SetMultiThreaded(value);
}

// ---------------------------------------------------------------- SOCKS

bool THttpCli::SetOnSocket(const std::function<void(TWSocket&)>& set)
{
    // The socket's error event carries the client's request failures; while
    // a setter runs it is taken away, so the socket raises its refusal.
    TWSocket& s = *FCtrlSocket;
    // Declares and clears the socket's error handler; the comment above gives why. The caller's
    // return value decides whether the socket's accepted value is copied back into FSocks.
    TNotifyEvent requestErrors = std::exchange(s.OnError, nullptr);
    try {
        set(s);
    } catch (const ESocketException&) {
        // The handler is put back before rethrowing (when no OnSocketError handler is set) or
        // reporting, so later request failures still reach OnSocketError. A false return leaves
        // FSocks at its earlier value.
        s.OnError = std::move(requestErrors);
        if (!OnSocketError)
            throw;
        Fire(*this, OnSocketError, this);
        return false;
    }
    s.OnError = std::move(requestErrors);
    return true;
}

void THttpCli::SetSocksServer(const std::string& value)
{
    // FSocks takes the value as the socket holds it after the setter, not the caller's text.
    // ApplySocks writes FSocks back to the socket whenever the socket is closed.
    if (SetOnSocket([&](TWSocket& s) { s.SetSocksServer(value); }))
        FSocks.Server = FCtrlSocket->SocksServer();
}

void THttpCli::SetSocksLevel(const std::string& value)
{
    if (SetOnSocket([&](TWSocket& s) { s.SetSocksLevel(value); }))
        FSocks.Level = FCtrlSocket->SocksLevel();
}

void THttpCli::SetSocksPort(const std::string& value)
{
    if (SetOnSocket([&](TWSocket& s) { s.SetSocksPort(value); }))
        FSocks.Port = FCtrlSocket->SocksPort();
}

void THttpCli::SetSocksUsercode(const std::string& value)
{
    // Usercode, password and authentication are not guarded by SetOnSocket: any exception passes
    // straight to the caller.
    FCtrlSocket->SetSocksUsercode(value);
    FSocks.Usercode = FCtrlSocket->SocksUsercode();
}

void THttpCli::SetSocksPassword(const std::string& value)
{
    FCtrlSocket->SetSocksPassword(value);
    FSocks.Password = FCtrlSocket->SocksPassword();
}

void THttpCli::SetSocksAuthentication(TSocksAuthentication value)
{
    FCtrlSocket->SetSocksAuthentication(value);
    FSocks.Authentication = FCtrlSocket->SocksAuthentication();
}

void THttpCli::ApplySocks()
{
    TWSocket& s = *FCtrlSocket;
    // Nothing is applied while a connection is open or opening. This runs before each connect and
    // again when the request ends.
    if (s.State() != wsClosed)
        return;
    s.SetSocksServer(FSocks.Server);
    s.SetSocksLevel(FSocks.Level);
    s.SetSocksPort(FSocks.Port);
    s.SetSocksUsercode(FSocks.Usercode);
    s.SetSocksPassword(FSocks.Password);
    s.SetSocksAuthentication(FSocks.Authentication);
}

// ---------------------------------------------------------------- requests

void THttpCli::RunRequest(THttpRequest kind)
{
    // Throws, without waiting, when the component is busy or there is nothing to post.
    StartRequest(kind);
    // One message at a time, so that the request-done message posted when
    // the component turns ready is left for after the return.
    while (FState != httpReady) {
        // When the application is terminating, the wait ends even though the request may still be
        // running. The caller then returns with the state not yet ready.
        if (Application && Application->Terminated())
            break;
        bool handled;
        if (FMultiThreaded || !Application) {
            MSG msg;
            handled = PeekMessage(msg, 0, 0, 0, PM_REMOVE);
            if (handled && msg.message == WM_QUIT) {
                // Left for the thread's own loop.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (handled) {
                TranslateMessage(msg);
                DispatchMessage(msg);
            }
        } else {
            handled = ProcessOneMessage();
        }
        // When no message was handled, the thread sleeps for up to 10 ms or until a message
        // arrives, instead of spinning.
        if (!handled && FState != httpReady)
            MsgWaitForMultipleObjects({}, 10);
    }
}

void THttpCli::StartRequest(THttpRequest kind)
{
    // Code 1 means busy; code 2 means a POST without a PostStream.
    if (FState != httpReady)
        throw EHttpException("HTTP component is busy", 1);
    if (kind == httpPOST && !PostStream)
        throw EHttpException("HTTP component has nothing to post", 2);
    // Either would end the request line early and let the rest pass for
    // headers of the URL's own choosing.
    if (HoldsLineBreak(URL) || HoldsLineBreak(Proxy))
        throw EHttpException("URL holds a line break", 5);
    // A relocation in the previous request may have left the relocation close handler installed.
    BindSessionClosed(false);
    // Raising the serial makes any SET_READY or LOGIN message still queued from an earlier request
    // ineffective.
    ++FSerial;
    FEnded = false;
    FFailed = false;
    FRelocations = 0;
    SetState(httpNotConnected);
    FRequestType = kind;
    // ResetReply clears FDocName and sets FLocation back to URL, so it must come before the URL is
    // parsed.
    ResetReply();

    THttpUrlParts url;
    if (Proxy.empty()) {
        // Without a proxy, the request line carries only the path and the connection goes to the
        // URL's host. The port defaults to 80.
        url = ParseURL(URL, FPath);
        FPath = url.Path;
        FPort = url.Port.empty() ? "80" : url.Port;
        FHostName = url.Host;
    } else {
        url = ParseURL(URL, "");
        FPath = (url.Proto.empty() ? std::string("http") : url.Proto) + "://" + url.Host +
                (url.Port.empty() ? "" : ":" + url.Port) + (url.Path.empty() ? "/" : url.Path);
        THttpUrlParts proxy = ParseURL(Proxy, "");
        FHostName = proxy.Host;
        // The proxy's own port wins over ProxyPort. It is kept in FProxyConnectPort so that each
        // relocation connects to the proxy again.
        FPort = proxy.Port.empty() ? ProxyPort : proxy.Port;
        FProxyConnectPort = FPort;
    }
    // The target host, used for the Host header even when the connection goes to a proxy.
    FConnectHost = url.Host;
    FDocName = url.Path;
    // Credentials written in the URL replace the Username and Password properties, and they stay
    // there after the request.
    if (!url.User.empty())
        Username = url.User;
    if (!url.Pass.empty())
        Password = url.Pass;
    if (FPath.empty())
        FPath = "/";
    DeriveDocName();
    StartLookup();
}

void THttpCli::ResetReply()
{
    FReplyHeader.Clear();
    FRequestDoneError = 0;
    FDocName.clear();
    FStatusCode = 0;
    FReasonPhrase.clear();
    FRcvdCount = 0;
    FPostedBytes = 0;
    FHeaderLineCount = 0;
    FHeaderBytes = 0;
    FBodyLineCount = 0;
    FDocBytes = 0;
    // -1 marks an unknown length. The body then runs until the server closes the connection.
    FContentLength = -1;
    FContentType.clear();
    FAllowedToSend = false;
    // FLocation starts as the requested URL, and each relocation moves it on.
    FLocation = URL;
    FHeaderInProgress = false;
    FHeaderEnded = false;
    FLocationPending = false;
    FLocationRefused = false;
    FChunked = false;
    FReceiveLen = 0;
    FNext = nullptr;
}

void THttpCli::DeriveDocName() { FDocName = DocumentNameOf(FDocName); }

void THttpCli::Fail(const std::string& reason, WORD error)
{
    // Only the first failure is recorded, so later calls keep its reason. The status becomes 404
    // whatever the server sent, and an error of 0 leaves any code already recorded.
    if (FFailed)
        return;
    FFailed = true;
    FStatusCode = 404;
    FReasonPhrase = reason;
    if (error != 0)
        FRequestDoneError = error;
}

// ---------------------------------------------------------------- connecting

void THttpCli::StartLookup()
{
    // Also the start of each relocation, through the LOGIN message. The timeout starts here, and
    // the error flag is cleared so that only errors raised by this lookup count.
    FDnsResult.clear();
    SetState(httpDnsLookup);
    RestartTimeout();
    FSocketErrorFired = false;
    try {
        FCtrlSocket->SetLocalAddr(LocalAddr);
        FCtrlSocket->DnsLookup(FHostName);
    } catch (const Exception& e) {
        // The state stays httpDnsLookup until the posted SET_READY message turns it ready.
        FConnected = false;
        Fail(e.Message(), 0);
        MarkReady();
        return;
    }
    // A lookup refused synchronously shows only through OnError. It then ends like a failed
    // lookup, with WSAEINVAL standing in when the socket gives no error code.
    if (FSocketErrorFired && FState == httpDnsLookup && !FEnded) {
        int error = FCtrlSocket->LastError() ? FCtrlSocket->LastError() : winsock::WSAEINVAL;
        Fail("can't resolve hostname to IP address", static_cast<WORD>(error));
        HandleSocketClosed(static_cast<WORD>(error));
    }
}

void THttpCli::HandleSocketLookupDone(WORD error)
{
    // A lookup result that arrives after the request ended (for instance by timeout), or in
    // another state, is ignored.
    if (FEnded || FState != httpDnsLookup)
        return;
    if (error != 0) {
        Fail("can't resolve hostname to IP address", error);
        HandleSocketClosed(error);
        return;
    }
    FDnsResult = FCtrlSocket->DnsResult();
    SetState(httpDnsLookupDone);
    TWSocket& s = *FCtrlSocket;
    FSocketErrorFired = false;
    // Address, local address, port, protocol and the saved SOCKS settings must all be on the
    // socket before Connect.
    s.SetAddr(FDnsResult);
    s.SetLocalAddr(LocalAddr);
    s.SetPort(FPort);
    s.SetProto("tcp");
    ApplySocks();
    // An error raised while applying the SOCKS settings skips the connect; the check below then
    // ends the request.
    if (!FSocketErrorFired)
        s.Connect();
    // A failure inside Connect is only reported through OnError: end the
    // request here as a refused connection would.
    if (FEnded || FState != httpDnsLookupDone)
        return;
    // After Connect, the socket must be connecting or connected. Otherwise the request fails with
    // a text such as "... (Error #n)", where n is the socket's last error or WSAEINVAL when it has
    // none.
    if (FSocketErrorFired || (s.State() != wsConnecting && s.State() != wsConnected)) {
        int failure = s.LastError() ? s.LastError() : winsock::WSAEINVAL;
        Fail(SocketErrorText(failure) + " (Error #" + std::to_string(failure) + ")", static_cast<WORD>(failure));
        if (s.State() != wsClosed)
            CloseConnection();
        HandleSocketClosed(static_cast<WORD>(failure));
    }
}

void THttpCli::HandleSocketConnected(WORD error)
{
    // A connect that completes after a timeout or another ending is ignored.
    if (FEnded)
        return;
    if (error != 0) {
        Fail(SocketErrorText(error) + " (Error #" + std::to_string(error) + ")", error);
        HandleSocketClosed(error);
        return;
    }
    FConnected = true;
    SetState(httpConnected);
    FireSessionConnected();
    // The header parser is set up, and the state moved to waiting, before anything is sent, so a
    // reply arriving at once is parsed as a header.
    FNext = &THttpCli::ReadHeaderLine;
    SetState(httpWaitingHeader);
    RestartTimeout();
    try {
        switch (FRequestType) {
        // For POST, the header goes first. Then the first body block is sent by calling the
        // data-sent handler directly, and each later block goes on the socket's next data-sent
        // event.
        case httpPOST:
            SendRequest("POST", "1.0");
            FireSendBegin();
            FAllowedToSend = true;
            HandleSocketSent(0);
            break;
        case httpHEAD: SendRequest("HEAD", "1.0"); break;
        // Requests are HTTP/1.0, whose replies end by default with the server closing the
        // connection. HandleSocketClosed takes that close as the end of a document of unknown
        // length.
        default: SendRequest("GET", "1.0"); break;
        }
    } catch (const Exception&) {
        // Sending failed: the connection is closed, and nothing is recorded as a failure here.
        CloseConnection();
    }
}

void THttpCli::CloseConnection()
{
    FCtrlSocket->Close();
    FConnected = false;
}

// ---------------------------------------------------------------- sending

void THttpCli::SendCommand(const std::string& command)
{
    std::string line = command;
    // OnCommand may rewrite or empty the line. A CRLF is written either way, and SendCommand("")
    // writes the blank line that ends the header.
    Fire(*this, OnCommand, this, line);
    if (!line.empty())
        FReqStream.WriteString(line);
    FReqStream.WriteString("\r\n");
}

void THttpCli::SendRequest(const std::string& method, const std::string& version)
{
    // The header is collected in a list so that OnBeforeHeaderSend can edit all of it. The lines
    // then build up in FReqStream and go out in one Send.
    FReqStream.Clear();
    FireRequestHeaderBegin();
    TStringList headers;
    headers.Add(method + " " + FPath + " HTTP/" + version);
    if (!Sender.empty())
        headers.Add("From: " + Sender);
    if (!Accept.empty())
        headers.Add("Accept: " + Accept);
    if (!Reference.empty())
        headers.Add("Referer: " + Reference);
    if (!AcceptLanguage.empty())
        headers.Add("Accept-Language: " + AcceptLanguage);
    if (method == "POST" && !ContentTypePost.empty())
        headers.Add("Content-Type: " + ContentTypePost);
    if (!Agent.empty())
        headers.Add("User-Agent: " + Agent);
    // FConnectHost, not the proxy, names the host.
    headers.Add("Host: " + FConnectHost);
    if (NoCache)
        headers.Add("Pragma: no-cache");
    if (method == "POST")
        headers.Add("Content-Length: " + std::to_string(PostStream ? PostStream->Size() : 0));
    if (ModifiedSince != 0)
        headers.Add("If-Modified-Since: " + HttpDateText(ModifiedSince) + " GMT");
    // Basic authorization: "user:password" in Base64.
    if (!Username.empty())
        headers.Add("Authorization: Basic " + Base64Encode(Username + ":" + Password));
    if (!Proxy.empty() && !ProxyUsername.empty())
        headers.Add("Proxy-Authorization: Basic " + Base64Encode(ProxyUsername + ":" + ProxyPassword));
    if (!Cookie.empty())
        headers.Add("Cookie: " + Cookie);
    // A range applies to one request only. A reply's Content-Range header writes the two
    // properties again.
    if (!ContentRangeBegin.empty() || !ContentRangeEnd.empty()) {
        headers.Add("Range: bytes=" + ContentRangeBegin + "-" + ContentRangeEnd);
        ContentRangeBegin.clear();
        ContentRangeEnd.clear();
    }
    FAcceptRanges.clear();
    FireBeforeHeaderSend(method, headers);
    for (const std::string& line : headers.Items())
        SendCommand(line);
    FireRequestHeaderEnd();
    SendCommand("");
    const std::string& bytes = FReqStream.Bytes();
    FCtrlSocket->Send(bytes.data(), static_cast<int>(bytes.size()));
    FReqStream.Clear();
}

void THttpCli::HandleSocketSent(WORD)
{
    if (!FAllowedToSend || !PostStream)
        return;
    // Each data-sent event sends the next block of at most the buffer's size. A read of 0 bytes
    // ends the post and fires OnSendEnd, and FAllowedToSend then stops further sends.
    std::size_t count = PostStream->Read(FSendBuffer.data(), FSendBuffer.size());
    if (count > 0) {
        FPostedBytes += static_cast<int>(count);
        FireSendData(FSendBuffer.data(), static_cast<int>(count));
        FCtrlSocket->Send(FSendBuffer.data(), static_cast<int>(count));
    } else {
        FAllowedToSend = false;
        FireSendEnd();
    }
}

// ---------------------------------------------------------------- receiving

void THttpCli::HandleSocketData(WORD error)
{
    // New bytes are appended after an unfinished line. When no room is left, the line cannot end
    // inside the buffer.
    int space = ReceiveBufferSize - FReceiveLen;
    if (space <= 0)
        throw EHttpException("HTTP line too long", 4);
    int count = FCtrlSocket->Receive(FReceiveBuffer.data() + FReceiveLen, space);
    if (FRequestType == httpNone || count <= 0)
        return;
    FReceiveLen += count;
    // The zero after the received bytes is kept as the bytes move.
    FReceiveBuffer[static_cast<std::size_t>(FReceiveLen)] = 0;
    RestartTimeout();
    // In the body, each received piece is handed on whole, with no splitting into lines.
    if (FState == httpWaitingBody) {
        FLastLine.assign(FReceiveBuffer.data(), static_cast<std::size_t>(FReceiveLen));
        FReceiveLen = 0;
        if (FNext)
            (this->*FNext)(FLastLine);
        else
            MarkReady();
        return;
    }
    while (FReceiveLen > 0) {
        const char* start = FReceiveBuffer.data();
        // Lines end at LF, and a CR before it is dropped. For example, "HTTP/1.0 200 OK\r\nDa"
        // gives the line "HTTP/1.0 200 OK", uses 17 bytes, and leaves "Da" with FReceiveLen 2.
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(FReceiveLen)));
        if (!lf)
            break;
        std::size_t length = static_cast<std::size_t>(lf - start);
        FLastLine.assign(start, length > 0 && start[length - 1] == '\r' ? length - 1 : length);
        int used = static_cast<int>(length) + 1;
        // The +1 moves the terminating zero along with the rest.
        std::memmove(FReceiveBuffer.data(), start + used, static_cast<std::size_t>(FReceiveLen - used) + 1);
        FReceiveLen -= used;
        // A header handler can switch to the body. EnterBody then takes the rest of the buffer and
        // sets FReceiveLen to 0, which ends this loop.
        if (FState == httpWaitingHeader || FState == httpWaitingBody) {
            if (FNext)
                (this->*FNext)(FLastLine);
            else
                MarkReady();
        } else {
            // Outside header and body states, each line is only announced through OnDataAvailable.
            Fire(*this, OnDataAvailable, this, error);
        }
    }
    // A header line that can no longer end inside the buffer.
    if (FState == httpWaitingHeader && FReceiveLen >= ReceiveBufferSize)
        throw EHttpException("HTTP line too long", 4);
}

void THttpCli::BindSessionClosed(bool relocation)
{
    // Replaces any earlier close handler. A true flag sends the next close to
    // HandleRelocationClosed, which starts the next lookup instead of ending the request.
    FCtrlSocket->OnSessionClosed = [this, relocation](TObject*, WORD error) {
        // An exception of an event handler must not unwind through the
        // socket's close.
        try {
            if (relocation)
                HandleRelocationClosed(error);
            else
                HandleSocketClosed(error);
        } catch (const Exception& e) {
            HandleBgException(e);
        }
    };
}

void THttpCli::HandleBgException(const std::exception& e)
{
    // Each request is ended once. Exceptions after the end are ignored.
    if (FState == httpReady || FEnded)
        return;
    // The pending relocation and the relocation close handler are dropped, so the close below ends
    // the request instead of following the Location.
    FLocationPending = false;
    Fail(e.what(), 0);
    BindSessionClosed(false);
    try {
        if (FCtrlSocket->State() != wsClosed)
            CloseConnection();
        HandleSocketClosed(0);
    } catch (const Exception&) {
        // When closing itself throws, the request still ends.
        MarkReady();
    }
}

void THttpCli::ReadHeaderLine(std::string_view line)
{
    // The first line fires OnHeaderBegin, which also marks the header as in progress for
    // HandleSocketClosed.
    if (FHeaderLineCount == 0)
        FireHeaderBegin();
    ++FHeaderLineCount;
    // Each line counts with its CRLF: three 20-character lines make 66 bytes.
    FHeaderBytes += static_cast<int>(line.size()) + 2;
    if (FHeaderBytes > MaxReplyHeader)
        throw EHttpException("HTTP reply header too large", 6);
    // A reply that starts with an HTML tag instead of a status line is treated as body from that
    // line on, typed text/html unless a type was given.
    if (UpperCase(line.substr(0, 6)) == "<HTML>") {
        if (FContentType.empty())
            FContentType = "text/html";
        std::string first(line);
        EnterBody(&first);
        return;
    }
    if (!line.empty()) {
        FReplyHeader.Add(std::string(line));
        if (line.starts_with("HTTP/1.0") || line.starts_with("HTTP/1.1")) {
            // Positions count from 1: in "HTTP/1.1 200 OK", position 10 starts "200" and position
            // 14 starts "OK".
            FStatusCode = StrToInt(Copy(line, 10, 3));
            FReasonPhrase = Copy(line, 14, static_cast<int>(line.size()));
        } else if (std::size_t colon = line.find(':'); colon != std::string_view::npos) {
            std::string name = LowerCase(line.substr(0, colon));
            std::string_view rest = line.substr(colon + 1);
            // The value without leading spaces and tabs. All blanks give an empty value, because
            // min caps npos at the size.
            std::string value(rest.substr(std::min(rest.find_first_not_of(" \t"), rest.size())));
            if (name == "location") {
                ProcessLocation(value);
            } else if (name == "content-length") {
                FContentLength = StrToInt(Trim(value));
            } else if (name == "content-range") {
                // The value is read after its first 6 characters. For example, "bytes 0-499/1234"
                // has its dash at 7 and its slash at 11, giving begin "0" and end "499" in the
                // range properties.
                std::size_t dash = value.find('-', std::min<std::size_t>(6, value.size()));
                std::size_t slash = value.find('/', dash == std::string::npos ? value.size() : dash);
                ContentRangeBegin = value.size() > 6 ? value.substr(6, dash == std::string::npos ? std::string::npos
                                                                                                 : dash - 6)
                                                     : std::string();
                ContentRangeEnd = dash == std::string::npos
                                      ? std::string()
                                      : value.substr(dash + 1, slash == std::string::npos ? std::string::npos
                                                                                          : slash - dash - 1);
            } else if (name == "accept-ranges") {
                FAcceptRanges = value;
            } else if (name == "content-type") {
                FContentType = LowerCase(value);
            } else if (name == "set-cookie") {
                bool accept = true;
                // OnCookie may clear accept; the flag is not read afterwards here.
                FireCookie(value, accept);
            } else if (name == "transfer-encoding" && !SameText(Trim(value), "identity")) {
                // Any transfer coding other than identity counts as chunked.
                FChunked = true;
            }
        }
        Fire(*this, OnHeaderData, this);
        return;
    }
    // The empty line ends the header, and the branches below decide what the connection's rest is.
    FHeaderEnded = true;
    if (FLocationPending && !FFailed) {
        FireHeaderEnd();
        FReceiveLen = 0;
        FHeaderLineCount = 0;
        FBodyLineCount = 0;
        // The close event, not this call, continues the relocation, through the handler bound
        // here.
        BindSessionClosed(true);
        FCtrlSocket->Close();
    } else if (FLocationRefused || FFailed) {
        FireHeaderEnd();
        FReceiveLen = 0;
        // A refused Location or a failure: the close event ends the request through
        // HandleSocketClosed.
        CloseConnection();
    } else if (FChunked && !CarriesNoBody()) {
        // The body would arrive framed; it is refused rather than handed on
        // as if it were the document.
        Fail("chunked transfer is not supported", 0);
        FireHeaderEnd();
        FReceiveLen = 0;
        CloseConnection();
    } else if (FContentLength != 0 && CarriesNoBody()) {
        // Its length tells of the document, not of bytes to come; what
        // follows on the connection is no part of this reply.
        FReceiveLen = 0;
        // A length of -1 also counts as nonzero here. The buffer is emptied first, so EnterBody
        // hands on no bytes and only sets the name, state and events.
        EnterBody(nullptr);
        MarkReady();
        if (FConnected)
            CloseConnection();
    } else if (FContentLength != 0) {
        // A positive length or an unknown one (-1): the body follows.
        EnterBody(nullptr);
    } else {
        // A length of 0: no document, so the request ends at once.
        FireHeaderEnd();
        FReceiveLen = 0;
        MarkReady();
        CloseConnection();
    }
}

bool THttpCli::CarriesNoBody() const
{
    // HEAD replies, 1xx, 204 and 304 carry no body whatever their headers say.
    return FRequestType == httpHEAD || (FStatusCode >= 100 && FStatusCode < 200) || FStatusCode == 204 ||
           FStatusCode == 304;
}

void THttpCli::EnterBody(const std::string* firstLine)
{
    // A text/html document with no extension or with .exe gets .htm, compared case-insensitively:
    // "setup.EXE" becomes "setup.htm" and "index" becomes "index.htm".
    std::size_t dot = FDocName.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : LowerCase(FDocName.substr(dot));
    if ((extension == ".exe" || extension.empty()) && FContentType == "text/html")
        FDocName = (dot == std::string::npos ? FDocName : FDocName.substr(0, dot)) + ".htm";
    SetState(httpWaitingBody);
    FNext = &THttpCli::ReadBodyLine;
    FireHeaderEnd();
    if (firstLine)
        ReadBodyLine(*firstLine);
    // Bytes that came in the same piece as the header's end are the body's first data.
    if (FReceiveLen > 0 && !FEnded) {
        std::string rest(FReceiveBuffer.data(), static_cast<std::size_t>(FReceiveLen));
        FReceiveLen = 0;
        ReadBodyLine(rest);
    }
    FReceiveLen = 0;
    // An error reply's connection is closed after the bytes already at hand; BodyCutShort does not
    // count it as cut short.
    if (FStatusCode >= 400 && FConnected)
        CloseConnection();
}

void THttpCli::ReadBodyLine(std::string_view data)
{
    // Nothing is taken after the request ended.
    if (FEnded)
        return;
    // What a server sends past the announced length is not the document.
    bool complete = false;
    // For example, with a length of 100, 90 bytes already and a piece of 20, only 10 are kept and
    // the document is complete. With length -1, everything is kept until the server closes.
    if (FContentLength >= 0 && FDocBytes + static_cast<int>(data.size()) >= FContentLength) {
        data = data.substr(0, static_cast<std::size_t>(FContentLength - FDocBytes));
        complete = true;
    }
    if (!data.empty()) {
        // OnDocBegin fires once, before the first non-empty piece.
        if (FBodyLineCount == 0)
            FireDocBegin();
        ++FBodyLineCount;
        FRcvdCount += static_cast<int>(data.size());
        FDocBytes += static_cast<int>(data.size());
        if (ReceiveStream)
            ReceiveStream->WriteBuffer(data.data(), data.size());
        FireDocData(data.data(), static_cast<int>(data.size()));
    }
    if (complete && FConnected)
        CloseConnection();
}

// ---------------------------------------------------------------- relocation

void THttpCli::ProcessLocation(const std::string& value)
{
    std::string scheme = SchemeOf(value);
    // A scheme other than http, a line break, or an earlier refusal in this header refuses the
    // Location for the rest of the header. The reply then ends as received, without following it.
    if ((!scheme.empty() && scheme != "http") || FLocationRefused || HoldsLineBreak(value)) {
        FLocationRefused = true;
        FLocationPending = false;
        return;
    }
    // Beyond MaxRelocations the Location is refused, and the reason phrase says why.
    if (FRelocations >= MaxRelocations) {
        FLocationRefused = true;
        FLocationPending = false;
        FReasonPhrase = "too many relocations";
        return;
    }
    FLocationPending = true;
    const bool absolute = scheme == "http";
    // The folder of the current path, before any query.
    auto joined = [this](const std::string& relative) {
        // Keeps the path through its last '/' or ':' before any query. For example, "/a/b.html?x"
        // joined with "c.html" gives "/a/c.html".
        std::string base = CutBefore(FPath, '?');
        std::size_t cut = base.find_last_of("/:");
        return (cut == std::string::npos ? std::string() : base.substr(0, cut + 1)) + relative;
    };
    if (Proxy.empty()) {
        // Without a proxy, an absolute path keeps the current host and port.
        if (value.starts_with("/")) {
            FPath = value;
            FLocation = "http://" + WithPort(FHostName, FPort) + FPath;
        } else if (!absolute) {
            // A relative Location is joined to the current folder. A "/" is added to FLocation
            // when the joined path has none in front.
            FPath = joined(value);
            FLocation = "http://" + WithPort(FHostName, FPort) + (FPath.starts_with("/") ? "" : "/") + FPath;
        } else {
            THttpUrlParts url = ParseURL(value, FPath);
            FPort = url.Port.empty() ? "80" : url.Port;
            // URL credentials replace the properties only when both user and password are given.
            if (!url.User.empty() && !url.Pass.empty()) {
                Username = url.User;
                Password = url.Pass;
            }
            FPath = url.Path.empty() ? "/" : url.Path;
            // An empty host keeps the current target.
            if (!url.Host.empty()) {
                FHostName = url.Host;
                FConnectHost = url.Host;
            } else {
                FHostName = FConnectHost;
            }
            // The port appears only when the URL names one other than 80.
            FLocation = url.Proto + "://" + WithPort(FHostName, url.Port) + (url.Path.empty() ? "" : url.Path);
        }
        return;
    }
    // Through a proxy, FPath stays an absolute URL, built here on the scheme, host and port of the
    // current one.
    if (value.starts_with("/")) {
        THttpUrlParts current = ParseURL(FPath, "");
        FLocation = current.Proto + "://" + current.Host + (current.Port.empty() ? "" : ":" + current.Port) + value;
        FPath = FLocation;
    } else if (absolute) {
        THttpUrlParts url = ParseURL(value, "");
        // The target host changes for the Host header. The connection still goes to the proxy.
        if (!url.Host.empty())
            FConnectHost = url.Host;
        FLocation = url.Proto + "://" + url.Host + (url.Port.empty() ? "" : ":" + url.Port) +
                    (url.Path.empty() ? "/" : url.Path);
        FPath = FLocation;
    } else {
        FPath = joined(value);
        FLocation = FPath;
    }
}

void THttpCli::HandleRelocationClosed(WORD)
{
    if (FEnded)
        return;
    // The next document's name comes from the new location, without its fragment.
    FDocName = ParseURL(CutBefore(FLocation, '#'), "").Path;
    DeriveDocName();
    FConnected = false;
    FLocationPending = false;
    // A POST turns into a GET, so the body is not sent again.
    if (FRequestType == httpPOST)
        FRequestType = httpGET;
    BindSessionClosed(false);
    // Handlers see the new FLocation.
    Fire(*this, OnLocationChange, this);
    FReplyHeader.Clear();
    FHeaderLineCount = 0;
    FHeaderBytes = 0;
    FBodyLineCount = 0;
    FDocBytes = 0;
    FContentLength = -1;
    FContentType.clear();
    FStatusCode = 0;
    FHeaderInProgress = false;
    FHeaderEnded = false;
    FChunked = false;
    FReceiveLen = 0;
    ++FRelocations;
    // Through a proxy, the next connection goes back to the proxy's port.
    if (!Proxy.empty())
        FPort = FProxyConnectPort;
    // The lookup is posted, not called, so it starts after the socket's close event has returned.
    // It is dropped if another request began meanwhile.
    PostMessage(FWindowHandle, WM_HTTP_LOGIN, FSerial, 0);
}

// ---------------------------------------------------------------- the end

void THttpCli::HandleSocketClosed(WORD error)
{
    // The connection is gone even when the request already ended.
    FConnected = false;
    if (FEnded)
        return;
    if (error != 0)
        FRequestDoneError = error;
    // A close in the middle of the header still fires OnHeaderEnd. With a relocation pending, it
    // continues as a relocation.
    if (FHeaderInProgress) {
        FireHeaderEnd();
        if (FLocationPending && !FFailed) {
            HandleRelocationClosed(error);
            return;
        }
    }
    // For example, a length of 1000 with 600 received fails with "body cut short: 600 of 1000
    // bytes received".
    if (!FHeaderEnded && FState != httpWaitingBody)
        Fail("connection closed before the reply header ended", error);
    else if (BodyCutShort())
        Fail("body cut short: " + std::to_string(FDocBytes) + " of " + std::to_string(FContentLength) +
                 " bytes received",
             error);
    // The document is complete: a handler that takes its time (a message
    // box) is no silence of the server.
    KillTimer(FWindowHandle, TimeoutTimerId);
    // OnDocEnd fires only for a body that brought data and a request that did not fail.
    if (FBodyLineCount > 0 && !FFailed)
        FireDocEnd();
    MarkReady();
}

bool THttpCli::BodyCutShort() const
{
    // A reply of 400 or more is closed on purpose after its header.
    return FState == httpWaitingBody && FStatusCode < 400 && FContentLength >= 0 && FDocBytes < FContentLength;
}

void THttpCli::MarkReady()
{
    if (FEnded)
        return;
    // The state turns ready only when the posted message is handled, so StartRequest still refuses
    // as busy until then, and RunRequest keeps waiting.
    FEnded = true;
    KillTimer(FWindowHandle, TimeoutTimerId);
    PostMessage(FWindowHandle, WM_HTTP_SET_READY, FSerial, 0);
}

void THttpCli::RestartTimeout()
{
    // Setting the same timer id again restarts its countdown, so the timeout measures silence
    // since the last activity.
    if (NoDataTimeout > 0)
        SetTimer(FWindowHandle, TimeoutTimerId, static_cast<UINT>(NoDataTimeout));
}

void THttpCli::HandleTimeout()
{
    KillTimer(FWindowHandle, TimeoutTimerId);
    // The timer may fire after the request ended. It is then only stopped.
    if (FState == httpReady || FEnded)
        return;
    Fail("Timeout", winsock::WSAETIMEDOUT);
    FLocationPending = false;
    BindSessionClosed(false);
    FCtrlSocket->CancelDnsLookup();
    if (FCtrlSocket->State() != wsClosed)
        FCtrlSocket->Abort();
    // The close is handled directly, so the request ends even if the aborted socket raises no
    // close event. FEnded keeps it from ending twice.
    HandleSocketClosed(0);
}

void THttpCli::SetState(THttpClientState state)
{
    // Setting the same state again fires nothing.
    if (FState == state)
        return;
    FState = state;
    FireStateChange();
    // OnRequestDone is posted rather than fired, and arrives through WndProc after the state
    // change.
    if (state == httpReady)
        FireRequestDone();
}

// ---------------------------------------------------------------- triggers

void THttpCli::FireStateChange() { Fire(*this, OnStateChange, this); }
void THttpCli::FireCookie(const std::string& data, bool& accept) { Fire(*this, OnCookie, this, data, accept); }
void THttpCli::FireSessionConnected() { Fire(*this, OnSessionConnected, this); }
void THttpCli::FireBeforeHeaderSend(const std::string& method, TStrings& headers)
{
    Fire(*this, OnBeforeHeaderSend, this, method, &headers);
}
void THttpCli::FireRequestHeaderBegin() { Fire(*this, OnRequestHeaderBegin, this); }
void THttpCli::FireRequestHeaderEnd() { Fire(*this, OnRequestHeaderEnd, this); }
void THttpCli::FireHeaderBegin()
{
    // FHeaderInProgress tells HandleSocketClosed that a header was cut off by the close.
    FHeaderInProgress = true;
    Fire(*this, OnHeaderBegin, this);
}
void THttpCli::FireHeaderEnd()
{
    FHeaderInProgress = false;
    Fire(*this, OnHeaderEnd, this);
}
void THttpCli::FireDocBegin() { Fire(*this, OnDocBegin, this); }
void THttpCli::FireDocData(const void* buffer, int length) { Fire(*this, OnDocData, this, buffer, length); }
void THttpCli::FireDocEnd() { Fire(*this, OnDocEnd, this); }
void THttpCli::FireSendBegin() { Fire(*this, OnSendBegin, this); }
void THttpCli::FireSendData(const void* buffer, int length) { Fire(*this, OnSendData, this, buffer, length); }
void THttpCli::FireSendEnd() { Fire(*this, OnSendEnd, this); }
void THttpCli::FireRequestDone()
{
    // The request kind and the error code are taken when the message is posted, not when it is
    // handled.
    PostMessage(FWindowHandle, WM_HTTP_REQUEST_DONE, static_cast<WPARAM>(FRequestType),
                static_cast<LPARAM>(FRequestDoneError));
}
