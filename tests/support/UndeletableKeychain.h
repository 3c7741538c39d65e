#pragma once

#include "Platform/MemoryKeychain.h"

namespace tandrel {

// A keychain in memory that refuses to delete, as a locked login keychain does.
class UndeletableKeychain : public MemoryKeychain {
public:
    std::int32_t remove(const KeychainItem&) override { return KeychainStatus::interactionNotAllowed; }
};

} // namespace tandrel
