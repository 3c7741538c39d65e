/*
 * Pairs each approval choice with its wire word and hands the table out as a span over static
 * storage.
 */
#include "DeviceBridge/Model/ApprovalChoice.h"

namespace tandrel {

namespace {

constexpr WireName<ApprovalChoice> names[] {
    { ApprovalChoice::approve, u"approve" },
    { ApprovalChoice::decline, u"decline" },
};

} // namespace

std::span<const WireName<ApprovalChoice>> wireNames(ApprovalChoice)
{
    return names;
}

} // namespace tandrel
