#pragma once

#include <span>

#include "quiz/TestRun.hpp"
#include "system/Clock.hpp"
#include "system/Random.hpp"

namespace quorvane {

// Prepares a round: resets its positions and draw pool, draws a new asking
// order of all the questions and copies their lines in that order.
void startRound(TestRun& run, Clock& clock, Random& random);

// The same with the asking order given rather than drawn: `order` holds every
// question's number once. The checker's preview asks one question first so.
void startRoundInOrder(TestRun& run, std::span<const int> order);

// Fills `order` with a random permutation of the questions, reseeding the
// generator from the clock for every slot.
void shuffleOrder(TestRun& run, Clock& clock, Random& random);

// Copies the questions' texts and choices into the round's tables in asking
// order, and every answer line by question number.
void arrangeRound(TestRun& run);

}  // namespace quorvane
