#pragma once
// Whether the resolver's conflict reports may colour their text with ANSI
// escapes. Decided from the environment alone at every call: no console test
// and no look at "CI", unlike the progress-bar decision.

namespace dirizada::util {

/// False inside Emacs; otherwise "DIRIZADA_PROGRESS" true/enable/1 or
/// false/disable/0 (any letter case) decides; otherwise true exactly when
/// "DIRIZADA_NO_TERM" is unset.
bool coloredOutput();

}  // namespace dirizada::util
