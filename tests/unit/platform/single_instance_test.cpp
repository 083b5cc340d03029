// The one running program: real locks and Unix-domain sockets in a runtime folder of the
// test's own. A second start hands its photo over; simultaneous starts make exactly one
// first; a socket left by a killed program is taken over; the next start after the first
// ends is first itself; a holder that does not answer is told apart; malformed requests and
// processes of another user are refused unanswered; the keys keep settings apart.
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "platform/headless/headless_gtest.h"
#include "platform/window.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// Gives each test a runtime folder of its own, so that the lock and socket Claim makes land there
// and not beside those of a running program. Most tests hold the first instance on one thread and
// claim a second time on another: a later Claim waits for an answer, and the first answers only
// while somebody serves it.
class SingleInstanceTest : public headless::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The value is copied into a string here because the setenv call below may invalidate the
        // pointer that getenv returned.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) savedRuntime_ = old;
        runtime = TestFolder() + "/runtime";
        // The mode matters: InstanceFolder takes the folder only when it is closed to others, and
        // with 0755 it would turn to its fallback under /tmp, outside the test's folder.
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override {
        // Empty stands for a variable that was not set, so one that was set to an empty string
        // ends up unset too.
        if (savedRuntime_.empty()) {
            unsetenv("XDG_RUNTIME_DIR");
        } else {
            setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
        }
        HeadlessTest::TearDown();
    }

    // Serves `first` until `count` requests came or two seconds passed.
    static std::vector<std::string> ServeUntil(SingleInstance& first, std::size_t count) {
        std::vector<std::string> received;
        // The handler left in `first` refers to this local vector, so a caller that serves the
        // same instance again after the return must give it a new handler first.
        first.Serve([&](const InstanceRequest& request) { received.push_back(request.photoPath); });
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        // When the time runs out, what has come so far is returned, and the caller's comparison
        // fails instead of the test hanging.
        while (received.size() < count && std::chrono::steady_clock::now() < deadline) {
            first.ServeWaiting();
            std::this_thread::sleep_for(5ms);
        }
        return received;
    }

    std::string runtime;

private:
    std::string savedRuntime_;
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsPhotoToTheFirstOrOnlyAsksForTheFront) {
    SingleInstance first = SingleInstance::Claim("k1", {});
    ASSERT_EQ(first.Role(), InstanceRole::First) << first.Failure();
    EXPECT_EQ(first.SocketPath(), runtime + "/quillory-k1.socket");
    struct stat status {};
    ASSERT_EQ(stat(first.SocketPath().c_str(), &status), 0);
    // The mask drops the file type bits that stat reports along with the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // Served as the backend serves it: while the program waits for input.
    std::vector<std::string> received;
    first.Serve([&](const InstanceRequest& request) { received.push_back(request.photoPath); });
    // The empty string is a start without a photo. It must arrive as one request with an empty
    // path, so the loop below waits for the list to fill and does not look at the path itself.
    for (const std::string photo : {"/home/me/Pictures/a garden.jpg", ""}) {
        received.clear();
        InstanceRole secondRole = InstanceRole::Alone;
        // The second start needs a thread of its own, since it waits for an answer that comes out
        // of the pump on this one. Its role begins as Alone, a value no check accepts.
        std::thread second([&] { secondRole = SingleInstance::Claim("k1", {photo}).Role(); });
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (received.empty() && std::chrono::steady_clock::now() < deadline) PumpMessagesFor(20);
        // The join comes before the role is read, as the other thread writes it without a lock.
        second.join();
        EXPECT_EQ(secondRole, InstanceRole::HandedOver);
        EXPECT_EQ(received, std::vector<std::string>{photo});
    }
}

TEST_F(SingleInstanceTest, OfStartsAtTheSameMomentExactlyOneIsFirstAndTheOthersHandOver) {
    constexpr int Starts = 8;
    std::atomic<int> firsts = 0, handed = 0;
    std::mutex guard;
    std::vector<std::string> received;
    std::vector<std::thread> starts;
    // Threads are created one after another; the gate holds the early ones back so that their
    // claims really overlap.
    std::atomic<bool> go = false;
    for (int i = 0; i < Starts; ++i) {
        // The index is captured by value because the loop changes it while the threads run. The
        // rest is captured by reference and outlives them, as they are joined before the test
        // ends.
        starts.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            SingleInstance instance = SingleInstance::Claim("race", {"/photo" + std::to_string(i) + ".jpg"});
            // A start that ends as NoAnswer or Alone is counted on neither side, so the two sums
            // would then fall short of eight.
            if (instance.Role() == InstanceRole::HandedOver) ++handed;
            if (instance.Role() != InstanceRole::First) return;
            ++firsts;
            // The instance has to stay alive until the other seven have been heard: if it ended
            // early, a start that had not claimed yet would rightly become a second first.
            std::vector<std::string> got = ServeUntil(instance, Starts - 1);
            // The lock matters when the rule under test is broken and two threads both reach this
            // point.
            std::lock_guard<std::mutex> lock(guard);
            received = got;
        });
    }
    go = true;
    for (std::thread& start : starts) start.join();
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(handed, Starts - 1);
    // This counts on the receiving side what `handed` counts on the sending side, so a request
    // reported as handed over but lost would show.
    EXPECT_EQ(received.size(), static_cast<std::size_t>(Starts - 1));
}

TEST_F(SingleInstanceTest, ASocketLeftByAKilledProgramIsTakenOverAndTheNextStartAfterTheFirstIsFirst) {
    // What a killed program leaves: a socket file that nobody serves (the kernel let its lock go).
    const std::string stale = runtime + "/quillory-k2.socket";
    const int leftOver = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a small fixed array, 108 bytes on Linux, so the test folder's path has to be
    // short.
    std::strcpy(address.sun_path, stale.c_str());
    // Binding creates the file. No listen follows, so a connection to it is refused.
    ASSERT_EQ(bind(leftOver, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Closing the descriptor does not remove the file, which is what makes it a leftover.
    close(leftOver);
    ASSERT_TRUE(std::filesystem::exists(stale));

    {
        // The enclosing block sets the end of this instance: its destructor must have run before
        // the checks below look for the file and claim the key again.
        SingleInstance first = SingleInstance::Claim("k2", {}, 500);
        ASSERT_EQ(first.Role(), InstanceRole::First) << first.Failure();
        InstanceRole secondRole = InstanceRole::Alone;
        std::thread second([&] { secondRole = SingleInstance::Claim("k2", {"/a.png"}).Role(); });
        EXPECT_EQ(ServeUntil(first, 1), std::vector<std::string>{"/a.png"});
        second.join();
        EXPECT_EQ(secondRole, InstanceRole::HandedOver);
    }
    EXPECT_FALSE(std::filesystem::exists(stale)) << "the ending program leaves its socket behind";
    EXPECT_EQ(SingleInstance::Claim("k2", {}, 500).Role(), InstanceRole::First);
}

TEST_F(SingleInstanceTest, AHolderThatDoesNotAnswerIsToldApartFromAHandOver) {
    SingleInstance first = SingleInstance::Claim("k3", {});
    ASSERT_EQ(first.Role(), InstanceRole::First);
    const auto start = std::chrono::steady_clock::now();
    // Both claims can run on one thread here because the second gives up by itself; the last
    // argument limits its wait.
    SingleInstance second = SingleInstance::Claim("k3", {"/a.png"}, 300);  // first never serves
    EXPECT_EQ(second.Role(), InstanceRole::NoAnswer);
    EXPECT_FALSE(second.Failure().empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // Served late, the request of a start that gave up is not acted on: it said so already.
    int passedOn = 0;
    first.Serve([&](const InstanceRequest&) { ++passedOn; });
    first.ServeWaiting();
    EXPECT_EQ(passedOn, 0);
}

// Each is sent raw; the server must neither answer nor pass anything on.
TEST_F(SingleInstanceTest, MalformedRequestsAreRefusedUnanswered) {
    SingleInstance first = SingleInstance::Claim("k4", {});
    ASSERT_EQ(first.Role(), InstanceRole::First);
    int passedOn = 0;
    first.Serve([&](const InstanceRequest&) { ++passedOn; });
    // Builds the fixed twelve bytes before a path: eight of greeting, then the length with its
    // lowest byte first, so 10 becomes 0A 00 00 00. The greeting must have at least eight
    // characters, as exactly eight are read.
    auto header = [](const char* magic, std::uint32_t length) {
        std::string bytes(magic, 8);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((length >> shift) & 0xFF));
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Most rows announce the length they carry, so that the fault named is what gets them refused.
    // The zero byte row passes its length of 6 explicitly, or the string would end at the zero;
    // the row cut off in its path announces 10 bytes and sends 4.
    const Case cases[] = {
        {"another program's greeting", header("HELLOYOU", 2) + "/a"},
        {"a path over the limit", header("QLYOPEN1", InstanceMaxPathBytes + 1) + std::string(4097, 'a')},
        {"a relative path", header("QLYOPEN1", 5) + "a.jpg"},
        {"a zero byte in the path", header("QLYOPEN1", 6) + std::string("/a\0.jp", 6)},
        {"cut off inside the path", header("QLYOPEN1", 10) + "/a.j"},
        {"cut off inside the header", std::string("QLYOP")},
    };
    for (const Case& c : cases) {
        const int connection = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, first.SocketPath().c_str());
        ASSERT_EQ(connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // MSG_NOSIGNAL turns a closed peer into an error return, where SIGPIPE would end the whole
        // test program.
        ASSERT_EQ(send(connection, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
        // Ending the sending side lets the server see that nothing more will come, which the two
        // cut-off rows depend on; the reading side stays open for a possible answer.
        shutdown(connection, SHUT_WR);
        first.ServeWaiting();
        char reply[2];
        // A peer that closes without writing gives 0 and a reset gives -1, so just a positive
        // count means an answer.
        EXPECT_LE(recv(connection, reply, sizeof reply, 0), 0) << c.name << " was answered";
        close(connection);
    }
    EXPECT_EQ(passedOn, 0);
    // And the server still serves a good one afterwards.
    InstanceRole secondRole = InstanceRole::Alone;
    std::thread second([&] { secondRole = SingleInstance::Claim("k4", {"/b.jpg"}).Role(); });
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    // A plain int is enough for the counter, because the handler runs inside ServeWaiting on this
    // same thread.
    while (passedOn == 0 && std::chrono::steady_clock::now() < deadline) {
        first.ServeWaiting();
        std::this_thread::sleep_for(5ms);
    }
    second.join();
    EXPECT_EQ(secondRole, InstanceRole::HandedOver);
    EXPECT_EQ(passedOn, 1);
}

// The folder keeps other users out; this checks the second fence, the peer's credentials,
// with the folder opened on purpose. It needs the right to become another user.
TEST_F(SingleInstanceTest, AProcessOfAnotherUserIsRefusedUnanswered) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to start a process of another user";
    SingleInstance first = SingleInstance::Claim("k5", {});
    ASSERT_EQ(first.Role(), InstanceRole::First);
    int passedOn = 0;
    first.Serve([&](const InstanceRequest&) { ++passedOn; });
    // Mode 0711 lets others pass through a folder without listing it. Both folders on the way need
    // it, and connecting to the socket file itself needs write permission.
    ASSERT_EQ(chmod(TestFolder().c_str(), 0711), 0);
    ASSERT_EQ(chmod(runtime.c_str(), 0711), 0);
    ASSERT_EQ(chmod(first.SocketPath().c_str(), 0666), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The group is changed first, since the right to change it goes with the user. The child
    // leaves through _exit so that its copy of `first` is not destroyed, which would clean up the
    // socket the parent still serves.
    if (child == 0) {
        // Exit status: 0 refused unanswered, 1 answered, 2 could not even try.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        const int connection = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, first.SocketPath().c_str());
        if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(2);
        // The length is given because the literal holds zero bytes: 8 of greeting, 4 of length and
        // 6 of path make 18. The request is well formed, which leaves the sender's user as the
        // ground for refusing it.
        std::string request("QLYOPEN1\x06\0\0\0/a.jpg", 18);
        if (send(connection, request.data(), request.size(), MSG_NOSIGNAL) != 18) _exit(2);
        char reply[2];
        _exit(recv(connection, reply, sizeof reply, 0) > 0 ? 1 : 0);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    // WNOHANG returns 0 while the child runs, which leaves the parent free to serve the connection
    // the child is waiting on.
    while (waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
        first.ServeWaiting();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(passedOn, 0);
}

TEST_F(SingleInstanceTest, TheRuntimeFolderIsUsedOnlyWhenItIsTheUsersAlone) {
    EXPECT_EQ(InstanceFolder().Value(), runtime);
    ASSERT_EQ(chmod(runtime.c_str(), 0755), 0);
    const std::string fallback = "/tmp/quillory-" + std::to_string(geteuid());
    EXPECT_EQ(InstanceFolder().Value(), fallback);
    struct stat status {};
    // lstat looks at the entry itself, so a symbolic link in the folder's place would not pass
    // with its target's mode.
    ASSERT_EQ(lstat(fallback.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceFolder().Value(), fallback);
}

TEST_F(SingleInstanceTest, TheKeyIsOnePerSettingsFileAndInstallFolder) {
    const std::string key = InstanceKey("/home/me/.config/quillory/settings.ini", "/opt/quillory/");
    EXPECT_EQ(key.size(), 16u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(InstanceKey("/home/me/.config/quillory/settings.ini", "/opt/quillory/"), key);
    // The same file spelled with a detour through ".." gives the same key, so paths are normalised
    // before they go into it.
    EXPECT_EQ(InstanceKey("/home/me/.config/../.config/quillory/settings.ini", "/opt/quillory/"), key);
    // This line and the next change one of the two inputs each, so a key that left either out
    // would fail.
    EXPECT_NE(InstanceKey("/tmp/test-1/config/quillory/settings.ini", "/opt/quillory/"), key);
    EXPECT_NE(InstanceKey("/home/me/.config/quillory/settings.ini", "/home/me/build/quillory/"), key);
}

}  // namespace
}  // namespace platform
