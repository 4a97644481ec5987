#pragma once
// The picture of a signature in its field, as the printout shows it: a
// frame with the signer's name, the time and the note that the document was
// signed electronically. The letters are drawn as their outlines, so that
// no font needs to go into the file and every letter of any name shows.
// Needs the GUI application for its fonts; throws SigningError without one.
#include <string>
#include <vector>

namespace vx::pdf {

// The content stream of a form of `width` × `height` points holding the
// lines, each made smaller where it would not fit.
std::string SignatureAppearanceContent(double width, double height, const std::vector<std::string>& lines);

}  // namespace vx::pdf
