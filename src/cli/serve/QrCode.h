#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/Reason.h"

namespace tarnex::cli {

// Light modules around a code, as many as the QR standard asks for, so that a camera finds
// the code's edge whatever the terminal shows beside it.
inline constexpr int kQrQuietZone = 4;

// `text` as a QR code drawn for a terminal, one string a line: each character stands for two
// modules, one above the other, with the half blocks ▀ ▄ █ and a space, dark modules drawn in
// black on bright white whatever the terminal's own colours, so that the code reads the same on a
// dark and a light terminal; the quiet zone around it. Made by libqrencode, which only this
// loads, the first time it is asked (see HttpLibrary.h for why). Nothing, with the reason in
// `why` (the text and what stopped it), when the library cannot be loaded or the text does not
// fit a code.
std::optional<std::vector<std::string>> qrCodeLines(std::string_view text, Reason& why);

}  // namespace tarnex::cli
