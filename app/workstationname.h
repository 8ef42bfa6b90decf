#pragma once

#include <QString>

// In UTF-16 code units; name fields hold no more either.
constexpr int MaximumWorkstationNameLength = 64;

// The name phones and tablets show for this workstation: trimmed, without NUL,
// surrogates or control characters, at most 64 UTF-16 code units. Empty means
// there is no name; no default is substituted.
QString normalizedWorkstationName(QString text);

// The machine's host name as a workstation name, or "Korvanta Tessaline PC"
// when that comes out empty.
QString defaultWorkstationName();
