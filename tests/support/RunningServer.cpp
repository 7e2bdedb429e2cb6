// RunningServer.cpp
//
// Starting the built server as a child process in a temporary shared root,
// talking to it over loopback HTTP, and stopping it.
#include "RunningServer.h"

#include <Poco/File.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Path.h>
#include <Poco/StreamCopier.h>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The folder that SharedDataFolder places under the root; the port file and the captured
// stdout.txt both sit inside it.
const char kDataFolderName[] = "Invora 2024 Data";

// The build folder's bundle, from the build's definitions.
std::string BundleDir()
{
    return INVORA_BUNDLE_DIR;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The environment of this process with INVORA_SHARED_FOLDER set to the root.
std::vector<std::string> ServerEnvironment(const std::string& root)
{
    std::vector<std::string> environment;
    // rfind with position 0 is a prefix test, so every inherited INVORA_SHARED_FOLDER entry is
    // dropped before the root's entry is added, and the child sees exactly one.
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("INVORA_SHARED_FOLDER=", 0) != 0)
            environment.push_back(*entry);
    environment.push_back("INVORA_SHARED_FOLDER=" + root);
    return environment;
}

// The pointers point into the strings' own buffers, so texts must outlive the returned vector and
// must not change size meanwhile; the trailing nullptr ends the list the way argv and envp
// require.
std::vector<char*> PointersOf(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::string HttpReply::Header(const std::string& name) const
{
    // The lookup is exact and case-sensitive on the name as it was stored from the response; a
    // missing header gives "".
    auto found = headers.find(name);
    return found == headers.end() ? "" : found->second;
}

ServerProcess::ServerProcess() = default;

ServerProcess::~ServerProcess()
{
    // The reap check comes first, so a server that has already exited is not sent SIGTERM; the
    // helper is then killed and reaped so that no zombie is left behind.
    if (_pid > 0 && IsRunning())
        Stop();
    if (_intermediatePid > 0) {
        kill(_intermediatePid, SIGKILL);
        waitpid(_intermediatePid, nullptr, 0);
    }
}

std::string ServerProcess::ReleaseBinary()
{
    return BundleDir() + "/Contents/MacOS/invora-server";
}

std::string ServerProcess::TestOperationsBinary()
{
    return BundleDir() + "/Contents/MacOS/invora-server-testops";
}

std::string ServerProcess::SharedDataFolder() const
{
    return _root + "/" + kDataFolderName;
}

void ServerProcess::PrepareSharedDataFolder()
{
    // The bundle's initial data is copied only when the folder is missing, so files a test placed
    // there beforehand are kept.
    if (!Poco::File(SharedDataFolder()).exists())
        Poco::File(BundleDir() + "/Contents/Resources/Data").copyTo(SharedDataFolder());
    WriteFreePort();
}

int ServerProcess::WriteFreePort()
{
    {
        // Binding to port 0 lets the kernel pick a free port; the probe socket closes when this
        // block ends, so the port is free for the server but another process could take it first,
        // which is why Start retries.
        Poco::Net::ServerSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0));
        _port = probe.address().port();
    }
    Poco::File(SharedDataFolder()).createDirectories();
    WriteFile(SharedDataFolder() + "/port.txt", std::to_string(_port) + "\n");
    return _port;
}

std::string ServerProcess::CopyBundle(const std::string& binary)
{
    const std::string copy = _root + "/bundle";
    // The bundle is copied once per root; later calls reuse the copy and just return the binary
    // with the same file name inside it.
    if (!Poco::File(copy).exists())
        Poco::File(BundleDir()).copyTo(copy);
    return copy + "/Contents/MacOS/" + Poco::Path(binary).getFileName();
}

void ServerProcess::WriteFile(const std::string& path, const std::string& text)
{
    Poco::File(Poco::Path(path).parent()).createDirectories();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string ServerProcess::ReadFile(const std::string& path) const
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void ServerProcess::Launch(const std::string& binary, bool throughIntermediate)
{
    std::vector<std::string> arguments{binary};
    std::vector<std::string> environment = ServerEnvironment(_root);
    std::vector<char*> argv = PointersOf(arguments);
    std::vector<char*> envp = PointersOf(environment);
    const std::string console = _root + "/console.txt";
    // The console is appended to across launches, so its current size marks where this launch's
    // output begins for ConsoleSinceLaunch.
    _consoleOffset = Console().size();

    if (!throughIntermediate) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, console.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // Output on descriptor 1 is opened in append mode on the console file and then duplicated
        // onto 2, so stdout and stderr land in the same file.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        int result = posix_spawn(&_pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // When spawning fails, _pid becomes -1, so IsRunning reports false and Start ends up
        // returning false.
        if (result != 0)
            _pid = -1;
        _pidIsChild = true;
        return;
    }

    // The server is the child of a helper process; when the helper is killed
    // the server is re-parented to this process, which can then reap it.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return;
    int consoleFd = open(console.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // The helper forks the server, sends its pid back through the pipe and then pauses forever; it
    // lives until KillIntermediateParent or the destructor kills it.
    pid_t helper = fork();
    if (helper == 0) {
        // Only async-signal-safe calls between fork and exec.
        pid_t server = fork();
        if (server == 0) {
            dup2(consoleFd, 1);
            dup2(consoleFd, 2);
            execve(binary.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        (void)!write(pipeEnds[1], &server, sizeof(server));
        for (;;)
            pause();
    }
    // The parent closes its copies of the console descriptor and of the pipe's write end; without
    // closing the write end, read would not see end-of-file if the helper died before writing.
    close(consoleFd);
    close(pipeEnds[1]);
    _intermediatePid = helper;
    pid_t server = -1;
    // A short or failed read leaves _pid at -1, which IsRunning treats as not running.
    if (read(pipeEnds[0], &server, sizeof(server)) != sizeof(server))
        server = -1;
    close(pipeEnds[0]);
    _pid = server;
    _pidIsChild = false;
}

bool ServerProcess::Start(const std::string& binary)
{
    // The port is 0 only before the first preparation, so a port or folder a test set up earlier
    // is kept.
    if (_port == 0)
        PrepareSharedDataFolder();
    // The port was free when it was chosen; a busy one is chosen again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        Launch(binary);
        Listening listening = WaitForListening(15000, true);
        if (listening != Listening::portBusy)
            return listening == Listening::yes;
        // Stopping the server and writing a new free port before relaunching: with five attempts,
        // the fifth busy port returns false.
        Stop();
        WriteFreePort();
    }
    return false;
}

bool ServerProcess::WaitUntilAnswering(int timeoutMilliseconds)
{
    return WaitForListening(timeoutMilliseconds, false) == Listening::yes;
}

ServerProcess::Listening ServerProcess::WaitForListening(int timeoutMilliseconds, bool untilStartedUp)
{
    // Connecting alone could reach another process on the same port; the
    // server's own line says it is this one. Start-up ends with the line
    // about capturing output ("capturing output" or "not capturing output").
    const std::string listening = "Listening on port " + std::to_string(_port) + ".";
    const std::string busy = "The port " + std::to_string(_port) + " may be in use by another process.";
    auto start = std::chrono::steady_clock::now();
    // Polling every 20 ms; an exit that IsRunning notices ends the wait early with no, while the
    // busy message is checked before the listening line and wins when both appear.
    while (SecondsSince(start) * 1000 < timeoutMilliseconds) {
        if (!IsRunning())
            return Listening::no;
        const std::string console = ConsoleSinceLaunch();
        if (console.find(busy) != std::string::npos)
            return Listening::portBusy;
        const bool startedUp = !untilStartedUp || console.find("capturing output") != std::string::npos;
        if (console.find(listening) != std::string::npos && startedUp) {
            try {
                // A connect with a 200 ms timeout confirms the socket really accepts; when it
                // fails, the loop keeps polling until the deadline.
                Poco::Net::StreamSocket probe;
                probe.connect(Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(_port)),
                              Poco::Timespan(0, 200000));
                return Listening::yes;
            } catch (const Poco::Exception&) {
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Listening::no;
}

bool ServerProcess::IsRunning()
{
    if (_pid <= 0)
        return false;
    int status = 0;
    // A waitpid result of 0 means the process is still running; a result equal to the pid means it
    // was reaped now, and its status is kept (-1 when a signal ended it).
    pid_t result = waitpid(_pid, &status, WNOHANG);
    if (result == 0)
        return true;
    if (result == _pid) {
        _exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        _pid = -_pid;
        return false;
    }
    // Started through a helper: not our child until the helper ends.
    return !_pidIsChild && errno == ECHILD && kill(_pid, 0) == 0;
}

int ServerProcess::WaitForExit(int timeoutMilliseconds, double* seconds)
{
    auto start = std::chrono::steady_clock::now();
    // Polling every 2 ms; when the deadline passes, the process is sent SIGKILL and recorded as
    // ended with status -1.
    while (_pid > 0) {
        if (!IsRunning())
            break;
        if (SecondsSince(start) * 1000 > timeoutMilliseconds) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
            _pid = -_pid;
            _exitStatus = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (seconds)
        *seconds = SecondsSince(start);
    // When _pid was already not positive, the loop never runs and the status recorded earlier, -1
    // by default, is returned.
    return _exitStatus;
}

int ServerProcess::Stop()
{
    // SIGTERM goes only to a process not yet known to have exited; WaitForExit then waits up to 15
    // s and kills it after that.
    if (_pid > 0)
        kill(_pid, SIGTERM);
    return WaitForExit(15000);
}

void ServerProcess::KillIntermediateParent()
{
    if (_intermediatePid <= 0)
        return;
    kill(_intermediatePid, SIGKILL);
    waitpid(_intermediatePid, nullptr, 0);
    _intermediatePid = -1;
}

std::string ServerProcess::Console() const
{
    return ReadFile(_root + "/console.txt");
}

std::string ServerProcess::ConsoleSinceLaunch() const
{
    const std::string console = Console();
    // Gives "" when nothing was written since the last launch or when the file got shorter than
    // the recorded offset.
    return _consoleOffset < console.size() ? console.substr(_consoleOffset) : "";
}

std::string ServerProcess::CapturedLog() const
{
    return ReadFile(SharedDataFolder() + "/stdout.txt");
}

HttpReply ServerProcess::Request(const std::string& method, const std::string& path, const std::string& body,
                                 const std::map<std::string, std::string>& headers)
{
    HttpReply reply;
    try {
        Poco::Net::HTTPClientSession session("127.0.0.1", static_cast<Poco::UInt16>(_port));
        // Staging or integrating 10,000 facilities in the sanitizer build, on a
        // busy two-core machine, can take minutes: the reply is awaited as long.
        session.setTimeout(Poco::Timespan(600, 0));
        Poco::Net::HTTPRequest request(method, path, Poco::Net::HTTPMessage::HTTP_1_1);
        for (const auto& header : headers)
            request.set(header.first, header.second);
        // A Content-Length is set only for POST; for other methods the body is still written but
        // is not announced.
        if (method == "POST")
            request.setContentLength(static_cast<std::streamsize>(body.size()));
        std::ostream& out = session.sendRequest(request);
        out << body;
        Poco::Net::HTTPResponse response;
        std::istream& in = session.receiveResponse(response);
        reply.status = static_cast<int>(response.getStatus());
        // The headers are copied into a map, so when a header name repeats, the last value wins.
        for (const auto& header : response)
            reply.headers[header.first] = header.second;
        Poco::StreamCopier::copyToString(in, reply.body);
    } catch (const Poco::Exception&) {
        reply.status = 0;
    }
    return reply;
}

std::string ServerProcess::SendRaw(const std::string& bytes, int timeoutMilliseconds)
{
    std::string received;
    try {
        Poco::Net::StreamSocket socket;
        socket.connect(Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(_port)));
        // The receive timeout is in microseconds, so 2000 ms becomes 2,000,000; when it expires, a
        // Poco exception ends the loop and the bytes received so far are still returned.
        socket.setReceiveTimeout(Poco::Timespan(0, timeoutMilliseconds * 1000));
        socket.sendBytes(bytes.data(), static_cast<int>(bytes.size()));
        char buffer[8192];
        for (;;) {
            int n = socket.receiveBytes(buffer, sizeof(buffer));
            if (n <= 0)
                break;
            received.append(buffer, static_cast<size_t>(n));
        }
    } catch (const Poco::Exception&) {
    }
    return received;
}

std::string ServerProcess::AjaxText(const std::string& operation, int serial, const std::string& body)
{
    return Request("POST", "/ajax/" + operation + "/" + std::to_string(serial), body).body;
}

GenericTreeElement ServerProcess::AjaxWithSerial(const std::string& operation, int serial, const std::string& body)
{
    GenericTreeElement actions;
    actions.ParseJsonStringToArray(AjaxText(operation, serial, body));
    return actions;
}

GenericTreeElement ServerProcess::Ajax(const std::string& operation, const std::string& body)
{
    // The serial is pre-incremented, so the first call uses 1; after SetNextSerial(5), _serial is
    // 4 and the next call uses 5.
    return AjaxWithSerial(operation, ++_serial, body);
}

std::vector<std::string> ActionNames(const GenericTreeElement& actions)
{
    std::vector<std::string> names;
    for (int i = 0; i < actions.GetArraySize(); ++i) {
        const GenericTreeElement& action = actions.GetArrayElement(i);
        // An element with no "action" member gives "", so the result has one name per array
        // element, in order.
        names.push_back(action.HasObjectProperty("action") ? action.O("action").GetAsString(false) : "");
    }
    return names;
}

bool HasAction(const GenericTreeElement& actions, const std::string& name)
{
    return !FindAction(actions, name).IsNull();
}

GenericTreeElement FindAction(const GenericTreeElement& actions, const std::string& name)
{
    for (int i = 0; i < actions.GetArraySize(); ++i) {
        const GenericTreeElement& action = actions.GetArrayElement(i);
        if (action.HasObjectProperty("action") && action.O("action").GetAsString(false) == name)
            return action;
    }
    // Only the first match is returned; when none is found, the default-constructed element is
    // returned, which HasAction tests with IsNull.
    return GenericTreeElement();
}

void RunningServer::SetUp()
{
    // On failure the whole console is attached to the assertion message, so the test shows why the
    // server did not come up.
    ASSERT_TRUE(server.Start(Binary())) << "the server did not answer; console:\n" << server.Console();
}
