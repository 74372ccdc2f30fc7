#pragma once
// The world of one test program run, made by its main() before anything
// else: a fresh throw-away folder that takes the user's home, the XDG
// folders, the program's user folder and the temporary folder, a font
// configuration of the tests' own, a fixed language and time zone. No test
// then reads or writes the real user's files, and text is measured with the
// same fonts, dates shown in the same zone on every machine.
// Processes the tests start inherit it. The folder goes when the program
// ends.
#include <string>

namespace TestEnvironment {

/// Whether the program is built with the sanitizers (tools/test-sanitize.sh),
/// which end it at the first finding.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

/// Makes the folder and points the environment into it:
///   HOME             <root>/home
///   XDG_CONFIG_HOME  <root>/home/.config
///   XDG_DATA_HOME    <root>/home/.local/share
///   XDG_CACHE_HOME   <root>/home/.cache
///   XDG_RUNTIME_DIR  <root>/runtime (mode 0700)
///   XDG_CONFIG_DIRS  <root>/etc-xdg (no machine-wide settings)
///   TARVELIO_HOME    <root>/home/.local/share/Tarvelio
///   TARVELIO_LOCAL_DIR  <root>/local (what the computer keeps of itself)
///   TMPDIR, TEST_TMPDIR  <root>/tmp
///   FONTCONFIG_FILE  <root>/fonts.conf
/// and fixes the language and time zone: LANG=C.UTF-8 without LC_ALL,
/// LANGUAGE and the LC_ categories, TZ=UTC0.
/// The folder is made under $TMPDIR (else /tmp) and removed at exit, also
/// when a sanitizer ends the program on a finding, by this process only,
/// not by a child that forked from it. False, with a message
/// on stderr, when it cannot be made; the program must then not run.
bool Prepare();

/// The folder, without a trailing "/"; empty before Prepare.
const std::string& Root();

/// The font families the tests' font configuration offers: the ones the
/// program maps the Windows faces to.
const char* const kFontFamilies[] = {"DejaVu Sans", "Liberation Mono", "Liberation Sans",
                                     "Liberation Sans Narrow", "Liberation Serif"};

}  // namespace TestEnvironment
