// Paired timing apart from failures: the figures a benchmark may print.

#include "bench/common/GuardedRounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(GuardedRounds, OnlyRoundsWithoutAFailureGiveFigures)
{
    struct Case {
        std::string Name;
        // What each call fails with, in turn ("" succeeds; past the end too).
        std::vector<std::string> Ours, Peer;
        bool Figures;
        std::string Failure;
        int OursCalls, PeerCalls;
    };
    const std::vector<Case> cases = {
        {"no failure", {}, {}, true, "", 3, 3},
        // The round with the peer's stall is timed again as a whole.
        {"peer stalls once", {}, {"", "stalled"}, true, "", 4, 5},
        {"peer always fails", {}, {"x", "x", "x"}, false, "the peer, 3 times: x", 3, 3},
        // Ours failing is no stall of a peer's: nothing is repeated.
        {"ours fails", {"", "426 Timeout"}, {}, false, "ours: 426 Timeout", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::size_t oursCalls = 0, peerCalls = 0;
        auto next = [](const std::vector<std::string>& script, std::size_t& calls) {
            std::string failure = calls < script.size() ? script[calls] : "";
            ++calls;
            return failure;
        };
        // A round stops at its first failure.
        GuardedTimes result = GuardedPairedMedianMs(
            3, 3, [&] { return next(c.Ours, oursCalls); }, [&] { return next(c.Peer, peerCalls); });
        EXPECT_EQ(result.Times.has_value(), c.Figures);
        EXPECT_EQ(result.Failure, c.Failure);
        EXPECT_EQ(static_cast<int>(oursCalls), c.OursCalls);
        EXPECT_EQ(static_cast<int>(peerCalls), c.PeerCalls);
    }
}

// A round that drags (a stalled transfer the peer did not give up on) is no
// failure; the median has to outvote it, whatever rounds the caller asks for.
TEST(GuardedRounds, OneSlowRoundDoesNotDecideAFigure)
{
    using namespace std::chrono_literals;
    struct Case {
        std::string Name;
        int Runs;
        bool PeerSlow;  // else ours
        int SlowRound;
    };
    const std::vector<Case> cases = {
        // The FTP gallery jobs asked for one round: curl's one stall was the figure.
        {"one round asked, the peer stalls", 1, true, 0},
        {"one round asked, ours stalls", 1, false, 0},
        {"three rounds, the peer stalls in the middle", 3, true, 1},
        {"five rounds, ours stalls last", 5, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        int oursCalls = 0, peerCalls = 0;
        auto job = [&c](bool slowSide, int& calls) {
            if (slowSide && calls == c.SlowRound)
                std::this_thread::sleep_for(200ms);
            ++calls;
            return std::string();
        };
        GuardedTimes result = GuardedPairedMedianMs(
            c.Runs, 3, [&] { return job(!c.PeerSlow, oursCalls); }, [&] { return job(c.PeerSlow, peerCalls); });
        ASSERT_TRUE(result.Times.has_value());
        EXPECT_LT(result.Times->first, 100.0);
        EXPECT_LT(result.Times->second, 100.0);
        EXPECT_EQ(oursCalls, std::max(c.Runs, 3));
        EXPECT_EQ(peerCalls, std::max(c.Runs, 3));
    }
}

}  // namespace
