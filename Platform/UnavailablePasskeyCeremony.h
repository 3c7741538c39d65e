#pragma once

#include "Platform/PasskeyCeremony.h"

namespace tandrel {

// This machine has no platform authenticator: every ceremony fails as the platform reports a
// sign-in that could not be served, so callers fall back to the pairing code.
class UnavailablePasskeyCeremony : public PasskeyCeremony {
public:
    QCoro::Task<Answer> perform(Request request) override;
};

} // namespace tandrel
