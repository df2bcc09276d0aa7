#pragma once
// A decimal-comma locale for tests, built by the test itself: localedef compiles the system's German
// definition (decimal comma, point between groups) into a temporary folder, and LOCPATH points the C
// library there. Built once per test process; the folder goes when the process ends.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

extern char** environ;

namespace kestrel::testing {

struct CommaLocale {
    std::string name;   // the locale's name, to pass to newlocale or LC_ALL; empty when not built
    std::string why;    // why it could not be built
};

inline const CommaLocale& BuildCommaLocale()
{
    static const CommaLocale built = [] {
        namespace fs = std::filesystem;
        CommaLocale result;
        const fs::path source = "/usr/share/i18n/locales/de_DE";
        if (!fs::exists(source)) {
            result.why = "no locale definitions in /usr/share/i18n (Debian package \"locales\")";
            return result;
        }
        static const fs::path root = [] {
            std::string folder = (fs::temp_directory_path() / "kestrel-locale-XXXXXX").string();
            return fs::path(::mkdtemp(folder.data()) ? folder : std::string());
        }();
        if (root.empty()) {
            result.why = "no temporary folder for the locale";
            return result;
        }
        static struct Cleanup {
            ~Cleanup() { std::error_code ec; std::filesystem::remove_all(root, ec); }
        } cleanup;
        const std::string name = "de_DE.UTF-8";
        const std::string output = (root / name).string();
        // -c: a definition that only warns still gives a usable locale.
        const char* argv[] = {"localedef", "-c", "-i", "de_DE", "-f", "UTF-8", output.c_str(), nullptr};
        pid_t pid = 0;
        if (::posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            result.why = "localedef could not be started";
            return result;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!fs::exists(fs::path(output) / "LC_NUMERIC")) {
            result.why = "localedef made no LC_NUMERIC in " + output;
            return result;
        }
        ::setenv("LOCPATH", root.c_str(), 1);
        result.name = name;
        return result;
    }();
    return built;
}

}  // namespace kestrel::testing

// Skips the test, saying why, when the comma locale cannot be built on this machine.
#define KESTREL_REQUIRE_COMMA_LOCALE(locale)                                             \
    const ::kestrel::testing::CommaLocale& locale = ::kestrel::testing::BuildCommaLocale(); \
    if (locale.name.empty())                                                             \
    GTEST_SKIP() << "no decimal-comma locale: " << locale.why
