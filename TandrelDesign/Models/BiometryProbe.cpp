/*
 * Reduces a probe's two answers to the one method to offer, and keeps the process's probe behind a
 * mutex.
 */
#include "TandrelDesign/Models/BiometryProbe.h"

#include <mutex>

namespace TandrelBiometryInfo {

namespace {

std::mutex probeLock;

std::shared_ptr<BiometryProbe>& installed()
{
    static std::shared_ptr<BiometryProbe> probe = std::make_shared<NoBiometryProbe>();
    return probe;
}

} // namespace

TandrelBiometry current(BiometryProbe& probe)
{
    // This answer outranks the kind: a probe that reports faceID but cannot evaluate still gives
    // passcode.
    if (!probe.canEvaluateBiometrics())
        return TandrelBiometry::passcode;
    switch (probe.kind()) {
    case BiometryProbe::Kind::touchID:
        return TandrelBiometry::touchID;
    case BiometryProbe::Kind::faceID:
        return TandrelBiometry::faceID;
    case BiometryProbe::Kind::opticID:
        return TandrelBiometry::opticID;
    case BiometryProbe::Kind::none:
    case BiometryProbe::Kind::other:
        break;
    }
    return TandrelBiometry::passcode;
}

TandrelBiometry current()
{
    std::shared_ptr<BiometryProbe> probe;
    {
        const std::lock_guard lock(probeLock);
        // Only the pointer is copied under the lock. The probe then runs unlocked, and the copy
        // keeps it alive if setProbe replaces it meanwhile.
        probe = installed();
    }
    return current(*probe);
}

void setProbe(std::shared_ptr<BiometryProbe> probe)
{
    const std::lock_guard lock(probeLock);
    // Null reinstates the default, so current() can dereference without a check.
    installed() = probe ? std::move(probe) : std::make_shared<NoBiometryProbe>();
}

} // namespace TandrelBiometryInfo
