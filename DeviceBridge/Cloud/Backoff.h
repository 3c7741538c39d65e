#pragma once

namespace tandrel {

// The reconnection delay: min(2^attempt, 60) seconds times (1 + jitter), the attempt counted up on
// each use and reset once the link is up.
struct Backoff {
    int attempt = 0;

    double next(double jitter);
    void reset() { attempt = 0; }

    // Uniform in [0, 0.2], both ends included, from the system's random source.
    static double systemJitter();
};

} // namespace tandrel
