#pragma once

namespace tandrel::CompanionLicense {

// The licence notice that goes with the Companion-protocol code; nothing reads or shows it.
inline constexpr char text[] =
    "The Companion-protocol code of Tandrel is distributed under the MIT License. Permission is "
    "granted, free of charge, to use, copy, modify, merge, publish and distribute it, provided this "
    "notice is kept with every copy. It is provided as is, without warranty of any kind.";

} // namespace tandrel::CompanionLicense
