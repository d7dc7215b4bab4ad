// The parse command: a text split at separator characters, its pieces stored in order in a
// list of variables.
#pragma once

#include <cstddef>
#include <string_view>

#include "interpreter/state.h"

namespace zr {

// The twelve characters that end a piece: blank / : . , \ - & + * | ;
inline constexpr std::string_view kParseSeparators = " /:.,\\-&+*|;";

// The piece of [text] that starts at [position] (0-based): up to the next separator, after
// which [position] moves past it; or, without a separator, up to the end of the text, after
// which [position] returns to 0. A [position] at or past the end of a non-empty text (after a
// separator that ends it) gives the empty piece and stays where it is.
std::string_view NextParsePiece(std::string_view text, std::size_t& position);

// "parse [variableList], [text]": [variableList] is field 1 of the line, already quote-stripped
// once; [text] is field 2, quote-stripped and evaluated. The entries of the list, cut at ";",
// receive the pieces of the trimmed text in order, until an empty entry ends the list.
void ParseCommand(Interpreter& in, std::string_view variableList, std::string_view text);

}  // namespace zr
