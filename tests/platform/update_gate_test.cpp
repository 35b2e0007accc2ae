// The display's gate for updates: which are drawn at once, which are held back and when a
// held one is due.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/updategate.h"

namespace {

using plat::UpdateGate;

struct Step {
    long long at;       // ms
    char what;          // 'u' update, 'f' forced update, 'w' a wait draws what is held
    std::string want;   // "draw", "hold", or for 'w': "draw" (held one drawn) or "none"
};

struct GateCase {
    const char* name;
    std::vector<Step> steps;
};

class UpdateGateTest : public ::testing::TestWithParam<GateCase> {};

TEST_P(UpdateGateTest, DrawsOrHolds) {
    UpdateGate gate(40);
    for (const Step& s : GetParam().steps) {
        SCOPED_TRACE("at " + std::to_string(s.at) + " " + s.what);
        std::string got;
        if (s.what == 'w') {
            got = gate.held() ? "draw" : "none";
        } else {
            got = gate.take(s.at, s.what == 'f') ? "draw" : "hold";
        }
        EXPECT_EQ(got, s.want);
        if (got == "draw") gate.drawn(s.at);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateGateTest,
    ::testing::Values(
        GateCase{"first_update_drawn", {{0, 'u', "draw"}, {0, 'w', "none"}}},
        GateCase{"quick_updates_held_until_the_gap_has_passed",
                 {{0, 'u', "draw"}, {10, 'u', "hold"}, {39, 'u', "hold"}, {40, 'u', "draw"},
                  {41, 'u', "hold"}, {100, 'u', "draw"}}},
        GateCase{"a_wait_draws_the_held_update_and_the_gap_starts_again",
                 {{0, 'u', "draw"}, {5, 'u', "hold"}, {6, 'w', "draw"}, {20, 'u', "hold"},
                  {46, 'u', "draw"}, {47, 'w', "none"}}},
        GateCase{"forced_updates_always_drawn",
                 {{0, 'u', "draw"}, {1, 'f', "draw"}, {2, 'u', "hold"}, {3, 'f', "draw"},
                  {4, 'w', "none"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateGate, HeldUpdateIsDueOnceTheGapHasPassed) {
    UpdateGate gate(40);
    EXPECT_FALSE(gate.heldDue(1000)) << "nothing held";
    ASSERT_TRUE(gate.take(0, false));
    gate.drawn(0);
    EXPECT_FALSE(gate.take(30, false));
    EXPECT_TRUE(gate.held());
    EXPECT_FALSE(gate.heldDue(39));
    EXPECT_TRUE(gate.heldDue(40));
    gate.drawn(40);
    EXPECT_FALSE(gate.held());
    EXPECT_FALSE(gate.heldDue(200));
}

}  // namespace
