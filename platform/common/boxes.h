// What every toolkit's boxes say alike: the titles of the four kinds of message box, the
// program's own name, the wording of the "Application Error" box, and the line an
// unattended run writes for a box.
#pragma once

#include <string>
#include <string_view>

#include "platform/toolkit.h"

namespace zr {

// The environment variable that names the program in its boxes' captions and the window
// system's class of its window, in place of the executable's name: `zrtool run` gives the
// script's name to the hidden package it starts. The runtime takes it out of its
// environment, so that the programs a script starts do not inherit it.
inline constexpr char kProgramNameVariable[] = "ZR_PROGRAM_NAME";

// The title of a box of [kind]: "Error", "Confirm", "Warning" or "Information".
std::string_view BoxTitle(BoxKind kind);

// The title of the box that a platform error at start-up or in the first run shows.
inline constexpr std::string_view kApplicationErrorTitle = "Application Error";
// The text of that box for the platform error [message].
std::string ApplicationErrorText(std::string_view message);

// The line that stands for a box when nobody is there to answer it: [application], the box's
// [title] and its [text], each ": " apart, every line break of the text one line feed, and
// a line feed at the end.
std::string UnattendedLine(std::string_view application, std::string_view title,
                           std::string_view text);

}  // namespace zr
