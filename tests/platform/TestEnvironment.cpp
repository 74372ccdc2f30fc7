#include "TestEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace TestEnvironment {
namespace {

namespace fs = std::filesystem;

std::string g_root;
pid_t g_owner = 0;

// The fonts tools/setup.sh installs (fonts-liberation, fonts-dejavu-core).
const char kLiberationDir[] = "/usr/share/fonts/truetype/liberation";
const char kDejaVuDir[] = "/usr/share/fonts/truetype/dejavu";

/// The fonts of the same widths for the names a PDF file's standard fonts
/// and other programs use (a PDF viewer shows Helvetica as Liberation Sans).
std::string MetricAliases()
{
    const std::pair<const char*, const char*> kAliases[] = {
        {"Helvetica", "Liberation Sans"},        {"Arial", "Liberation Sans"},
        {"Helvetica Narrow", "Liberation Sans Narrow"}, {"Arial Narrow", "Liberation Sans Narrow"},
        {"Times", "Liberation Serif"},           {"Times New Roman", "Liberation Serif"},
        {"Courier", "Liberation Mono"},          {"Courier New", "Liberation Mono"}};
    std::string text;
    for (const auto& [name, font] : kAliases)
        text += std::string("  <alias binding=\"same\"><family>") + name + "</family><prefer><family>" + font +
                "</family></prefer></alias>\n";
    return text;
}

/// Only the families the program maps its faces to, and of DejaVu only
/// the two faces of fonts-dejavu-core's DejaVu Sans: a machine with more
/// DejaVu faces (condensed, light, oblique) measures the same. The
/// generic names and the rendering are fixed here, not by the machine's
/// fontconfig rules; as there, what the program asks for (a hinting of its
/// own) comes first. Caches are written into the test folder; the
/// system's are read when they are current.
std::string FontConfig(const std::string& cacheDir)
{
    return R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>)" + std::string(kLiberationDir) + R"(</dir>
  <dir>)" + std::string(kDejaVuDir) + R"(</dir>
  <cachedir>)" + cacheDir + R"(</cachedir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <selectfont>
    <acceptfont>
      <glob>)" + std::string(kDejaVuDir) + R"(/DejaVuSans.ttf</glob>
      <glob>)" + std::string(kDejaVuDir) + R"(/DejaVuSans-Bold.ttf</glob>
    </acceptfont>
    <rejectfont>
      <glob>)" + std::string(kDejaVuDir) + R"(/*</glob>
    </rejectfont>
  </selectfont>
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>Liberation Mono</family></prefer></alias>
)" + MetricAliases() + R"(  <match target="pattern">
    <edit name="family" mode="append_last"><string>sans-serif</string></edit>
    <edit name="antialias" mode="append"><bool>true</bool></edit>
    <edit name="hinting" mode="append"><bool>true</bool></edit>
    <edit name="hintstyle" mode="append"><const>hintslight</const></edit>
    <edit name="autohint" mode="append"><bool>false</bool></edit>
    <edit name="rgba" mode="append"><const>none</const></edit>
    <edit name="lcdfilter" mode="append"><const>lcddefault</const></edit>
    <edit name="embeddedbitmap" mode="append"><bool>false</bool></edit>
  </match>
  <match target="font">
    <test name="slant"><const>roman</const></test>
    <test target="pattern" name="slant" compare="not_eq"><const>roman</const></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name><matrix><double>1</double><double>0.2</double><double>0</double><double>1</double></matrix></times>
    </edit>
    <edit name="slant" mode="assign"><const>oblique</const></edit>
  </match>
  <match target="font">
    <test name="weight" compare="less_eq"><const>medium</const></test>
    <test target="pattern" name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>
</fontconfig>
)";
}

bool MakeFolder(const std::string& path, mode_t mode = 0700)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    return !ec && ::chmod(path.c_str(), mode) == 0;
}

bool Set(const char* name, const std::string& value)
{
    return ::setenv(name, value.c_str(), 1) == 0;
}

/// Removes the folder, also where a test left a folder without write
/// permission.
void Remove()
{
    // Once only: a leak check after the exit handlers may end the program
    // with a finding, when the folder's name is destroyed already.
    if (::getpid() != g_owner || g_root.empty())
        return;
    g_owner = 0;
    std::error_code ec;
    fs::remove_all(g_root, ec);
    if (!ec)
        return;
    for (auto it = fs::recursive_directory_iterator(g_root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec))
            ::chmod(it->path().c_str(), 0700);
    ::chmod(g_root.c_str(), 0700);
    fs::remove_all(g_root, ec);
    if (ec)
        std::fprintf(stderr, "test environment: cannot remove %s: %s\n", g_root.c_str(), ec.message().c_str());
}

#if defined(__SANITIZE_ADDRESS__)
/// A sanitizer's finding ends the program at once, without the exit
/// handlers: \p remove is made the death callback of every sanitizer
/// runtime. gcc's are libraries of their own (libasan, libubsan), each with
/// its own callback; the call itself reaches only the first of them.
void RemoveOnSanitizerDeath(void (*remove)())
{
    using Callback = void (*)();
    __sanitizer_set_death_callback(remove);
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* callback) {
            if (!info->dlpi_name || !std::strstr(info->dlpi_name, "san"))
                return 0;
            void* lib = ::dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD);
            if (!lib)
                return 0;
            using SetCallback = void (*)(Callback);
            if (auto set = reinterpret_cast<SetCallback>(::dlsym(lib, "__sanitizer_set_death_callback")))
                set(*static_cast<Callback*>(callback));
            ::dlclose(lib);
            return 0;
        },
        &remove);
}
#endif

}  // namespace

bool Prepare()
{
    const char* outer = std::getenv("TMPDIR");
    std::string pattern = (outer && *outer == '/' ? std::string(outer) : std::string("/tmp")) + "/tvtest-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("test environment: mkdtemp");
        return false;
    }
    g_root = pattern;
    g_owner = ::getpid();
    std::atexit(Remove);
#if defined(__SANITIZE_ADDRESS__)
    // Else the folder would stay and fail the check of the user's folders
    // as well, one failure more than the finding.
    RemoveOnSanitizerDeath(Remove);
#endif

    const std::string home = g_root + "/home";
    const std::string data = home + "/.local/share";
    const std::string cache = home + "/.cache";
    bool ok = MakeFolder(home + "/.config") && MakeFolder(data) && MakeFolder(cache + "/fontconfig") &&
              MakeFolder(g_root + "/runtime") && MakeFolder(g_root + "/etc-xdg") && MakeFolder(g_root + "/tmp");
    {
        std::ofstream conf(g_root + "/fonts.conf", std::ios::trunc);
        conf << FontConfig(cache + "/fontconfig");
        ok = ok && conf.good();
    }
    ok = ok && Set("HOME", home) && Set("XDG_CONFIG_HOME", home + "/.config") && Set("XDG_DATA_HOME", data) &&
         Set("XDG_CACHE_HOME", cache) && Set("XDG_RUNTIME_DIR", g_root + "/runtime") &&
         Set("XDG_CONFIG_DIRS", g_root + "/etc-xdg") && Set("TARVELIO_HOME", data + "/Tarvelio") &&
         Set("TARVELIO_LOCAL_DIR", g_root + "/local") &&
         Set("TMPDIR", g_root + "/tmp") && Set("TEST_TMPDIR", g_root + "/tmp/") &&
         Set("FONTCONFIG_FILE", g_root + "/fonts.conf");
    // Neither the machine's language nor its time zone shows in a result;
    // tests of them set their own (TestClock.h, the locale tests).
    for (const char* name : {"LC_ALL", "LANGUAGE", "LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY",
                             "LC_MESSAGES", "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT",
                             "LC_IDENTIFICATION"})
        ok = ok && ::unsetenv(name) == 0;
    // No secret is written into the desktop's real secret service: without a
    // session bus the secret store falls back to its file in the test home.
    ok = ok && ::unsetenv("DBUS_SESSION_BUS_ADDRESS") == 0;
    ok = ok && Set("LANG", "C.UTF-8") && Set("TZ", "UTC0");
    ::tzset();
    if (!ok) {
        std::fprintf(stderr, "test environment: cannot set up %s\n", g_root.c_str());
        return false;
    }
    if (::access((std::string(kLiberationDir) + "/LiberationSans-Regular.ttf").c_str(), R_OK) != 0 ||
        ::access((std::string(kDejaVuDir) + "/DejaVuSans.ttf").c_str(), R_OK) != 0)
        std::fprintf(stderr, "test environment: fonts-liberation or fonts-dejavu-core is missing "
                             "(tools/setup.sh installs them): tests that measure text fail\n");
    if (::access("/usr/share/zoneinfo/Europe/Berlin", R_OK) != 0)
        std::fprintf(stderr, "test environment: tzdata is missing (tools/setup.sh installs it): "
                             "tests in German time fail\n");
    return true;
}

const std::string& Root()
{
    return g_root;
}

}  // namespace TestEnvironment
