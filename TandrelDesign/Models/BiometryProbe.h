#pragma once

#include "TandrelDesign/Models/TandrelBiometry.h"

#include <memory>

// What the platform says about this machine's local authentication: whether it can evaluate an
// owner check with biometrics, and which kind of biometrics it has.
class BiometryProbe {
public:
    enum class Kind { none, touchID, faceID, opticID, other };

    virtual ~BiometryProbe() = default;
    virtual bool canEvaluateBiometrics() = 0;
    virtual Kind kind() = 0;
};

// This machine: the programs here cannot ask for a fingerprint or a face, so only the passcode is
// offered.
class NoBiometryProbe : public BiometryProbe {
public:
    bool canEvaluateBiometrics() override { return false; }
    Kind kind() override { return Kind::none; }
};

namespace TandrelBiometryInfo {

// Asks the probe afresh: the kind of biometrics when it can evaluate them, else passcode.
TandrelBiometry current(BiometryProbe& probe);
// Asks the process's probe, NoBiometryProbe unless a test put another in its place.
TandrelBiometry current();
void setProbe(std::shared_ptr<BiometryProbe> probe);

} // namespace TandrelBiometryInfo
