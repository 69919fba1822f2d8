#pragma once

// What tests read of ApiClient's traffic: the client counts its sends for
// them, and nothing in the program asks.

#include "app/http/api_client.h"

namespace qelmor::testing {

struct ApiClientTestApi {
    // Requests put on the wire so far (first sends, retries, re-sends).
    static int transportSends(const app::http::ApiClient& client) { return client.transportSends_; }
    // Of those, the ones that got through (the answer phase began).
    static int requestsDelivered(const app::http::ApiClient& client) { return client.requestsDelivered_; }
    // Sends whose transfer has not ended yet.
    static int transfersInFlight(const app::http::ApiClient& client) { return client.transfersInFlight_; }
};

} // namespace qelmor::testing
