#pragma once
// Numbers in FCS keyword values: integers as Delphi-style texts (optional sign, decimal or
// hexadecimal written "$1F" / "0x1F"), trimmed of blanks and control characters first.
#include <QStringView>
#include <cstdint>

namespace lumora::fcs {

bool TryStrToInt64(QStringView text, int64_t& value);
// Raises lumora::Error "'<text>' is not a valid integer value".
int64_t StrToInt64(QStringView text);

} // namespace lumora::fcs
