#include "platform/system/DisplayProbe.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <ostream>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

using namespace tw;
using tw::test::TestEnvironment;

namespace {

struct ProbeCase
{
    const char *name;
    std::optional<QString> platform;
    std::optional<QString> display;
    std::optional<QString> wayland;
    bool windows;

    friend void PrintTo(const ProbeCase &c, std::ostream *out) { *out << c.name; }
};

// Display 4093 is assumed to have no server (its socket would be /tmp/.X11-unix/X4093).
const ProbeCase kProbeCases[] = {
    {"NothingSet", std::nullopt, std::nullopt, std::nullopt, false},
    {"UnreachableX", std::nullopt, ":4093", std::nullopt, false},
    {"UnreachableXWithScreen", std::nullopt, "unix:4093.0", std::nullopt, false},
    {"GarbageDisplay", std::nullopt, "nonsense", std::nullopt, false},
    {"UnreachableWayland", std::nullopt, std::nullopt, "/nonexistent/wayland-9", false},
    {"XcbAskedButUnreachable", "xcb", ":4093", std::nullopt, false},
    {"OffscreenIsNoDisplay", "offscreen", ":4093", std::nullopt, false},
    {"MinimalIsNoDisplay", "minimal", std::nullopt, std::nullopt, false},
    {"UnknownPlatform", "no-such-platform", std::nullopt, std::nullopt, false},
};

class Probe : public testing::TestWithParam<ProbeCase>
{
};

TEST_P(Probe, DecidesWithoutAborting)
{
    const ProbeCase &c = GetParam();
    TestEnvironment env;
    env.set("QT_QPA_PLATFORM", c.platform);
    env.set("DISPLAY", c.display);
    env.set("WAYLAND_DISPLAY", c.wayland);
    env.set("XDG_RUNTIME_DIR", env.root());
    EXPECT_EQ(probeDisplay().windows, c.windows);
}

INSTANTIATE_TEST_SUITE_P(Cases, Probe, testing::ValuesIn(kProbeCases),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(Probe, PlatformAskedForByNameIsTrusted)
{
    TestEnvironment env;
    if (!platformPluginInstalled("vnc"))
        GTEST_SKIP() << "no vnc platform plugin";
    env.set("QT_QPA_PLATFORM", QStringLiteral("xcb;vnc"));
    env.set("DISPLAY", QStringLiteral(":4093"));
    const DisplayChoice choice = probeDisplay();
    EXPECT_TRUE(choice.windows);
    EXPECT_TRUE(choice.platform.isEmpty()) << "the variable is left as it was";
}

TEST(Probe, ReachableXServerOverTcp)
{
    TestEnvironment env;
    if (!platformPluginInstalled("xcb"))
        GTEST_SKIP() << "no xcb platform plugin";
    // A listening socket on the loopback stands in for an X server's display port.
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr *>(&address), size), 0);
    ASSERT_EQ(::listen(server, 1), 0);
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr *>(&address), &size), 0);
    const int port = ntohs(address.sin_port);
    if (port <= 6000) {
        ::close(server);
        GTEST_SKIP() << "port below the X11 range";
    }
    env.set("QT_QPA_PLATFORM", std::nullopt);
    env.set("DISPLAY", QStringLiteral("127.0.0.1:%1.0").arg(port - 6000));
    const DisplayChoice choice = probeDisplay();
    ::close(server);
    EXPECT_TRUE(choice.windows);
    EXPECT_EQ(choice.platform, "xcb");
}

} // namespace
