#pragma once

#include <string>
#include <string_view>

#include "quiz/RunContext.hpp"
#include "quiz/TestRun.hpp"

namespace quorvane {

inline constexpr std::string_view kRightTune = "o3 t230 f a c e g b d";
inline constexpr std::string_view kWrongTune = "o2 d8 d8 d8 o1 b-2";

// Asks the question of the round's slot `slot` (from 1) if it is still pending:
// shows it, reads and judges the answer, gives the verdict with its tune and
// pause, reveals the answer from the second miss on, and shows how many
// questions remain. An answered question only moves the round's positions on.
void askQuestion(RunContext& context, TestRun& run, int slot);

// Upper-cases the letters a to z in place; nothing else changes.
void normalizeAnswer(std::string& answer);

}  // namespace quorvane
