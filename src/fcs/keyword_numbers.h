#pragma once
// Numbers in FCS keyword values: integers as Delphi-style texts (optional sign, decimal or
// hexadecimal written "$1F" / "0x1F"), trimmed of blanks and control characters first. They are
// read by the common number readers.
#include "common/number_text.h"

namespace lumora::fcs {

using common::StrToInt64;
using common::TryStrToInt64;

} // namespace lumora::fcs
