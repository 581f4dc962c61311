#pragma once
// Where the game's requests go, and the key of a round's check values. The desktop host sets
// the address once at start-up (its built-in server, or the one named with --server), before
// the game sends anything; the request layer reads it.
#include <string>

void setServerBaseUrl(std::string url);  // e.g. "http://127.0.0.1:8080"
const std::string& serverBaseUrl();      // empty until set

// The key of the keyed hash that signs a round's result. A setting with the same default as the
// game server's; QUILLET_SCORE_KEY overrides it, as it does for the server. Never logged.
const std::string& serverScoreKey();
