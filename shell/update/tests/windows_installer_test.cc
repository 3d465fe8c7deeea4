/*
 * Checks the command lines that start a Windows installer, NSIS or MSI, along with the failure
 * texts and file names that go with them. The expected values are plain strings, and the Windows
 * folder and the system's error texts are passed in as arguments, so no installer is run. The two
 * kinds of installer quote the game's arguments by different rules, and each rule has its own
 * table.
 */
#include "shell/update/windows_installer.h"

#include <gtest/gtest.h>

namespace olvane::update::windows {
namespace {

using Arguments = std::vector<std::string>;

TEST(NsisArguments, WithoutGameArgumentsAreExactlyTheFourUpdateFlags) {
  // Passive and quiet differ only in the first flag; the basic mode has neither that flag nor /R.
  // /ARGS stays even when no game argument follows.
  EXPECT_EQ(nsisArguments(InstallMode::kPassive, {}, {}),
            (Arguments{"/P", "/UPDATE", "/R", "/ARGS"}));
  EXPECT_EQ(nsisArguments(InstallMode::kQuiet, {}, {}),
            (Arguments{"/S", "/UPDATE", "/R", "/ARGS"}));
  EXPECT_EQ(nsisArguments(InstallMode::kBasicUi, {}, {}), (Arguments{"/UPDATE", "/ARGS"}));
}

TEST(NsisArguments, PassTheGameArgumentsThenTheInstallerOnes) {
  // The game's arguments are quoted where needed, while the installer's own come last and
  // unchanged: "/D=C:\Jeux" keeps its bare slash.
  EXPECT_EQ(
      nsisArguments(InstallMode::kPassive, {"--verbose", "mon dossier"}, {"/D=C:\\Jeux"}),
      (Arguments{"/P", "/UPDATE", "/R", "/ARGS", "--verbose", "\"mon dossier\"", "/D=C:\\Jeux"}));
}

struct QuoteCase {
  const char* argument;
  const char* quoted;
};

TEST(NsisArguments, QuoteWhatTheInstallerWouldOtherwiseSplitOrMisread) {
  const QuoteCase cases[] = {
      {"plain", "plain"},
      {"", R"("")"},
      {"two words", R"("two words")"},
      {"tab\there", "\"tab\there\""},
      {"/S", R"("/S")"},
      {"a/b", R"("a/b")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(a"b)", R"(a\"b)"},
      {R"(a\"b)", R"(a\\\"b)"},
      {R"(a\\"b)", R"(a\\\\\"b)"},
      {R"(C:\Jeux\)", R"(C:\Jeux\)"},
      {R"(C:\Mes Jeux\)", R"("C:\Mes Jeux\\")"},
      {R"(C:\Mes Jeux\\)", R"("C:\Mes Jeux\\\\")"},
      {R"(a\b c)", R"("a\b c")"},
  };
  for (const auto& [argument, quoted] : cases) EXPECT_EQ(nsisQuoted(argument), quoted) << argument;
}

TEST(MsiCommand, RunsMsiexecFromTheSystemFolderWithTheLaunchArguments) {
  auto command = msiexecCommand(InstallMode::kPassive, R"(C:\Temp\Olvane-0.5.0-installer.msi)",
                                {"--a", "b c"}, {}, std::string(R"(C:\Windows)"));
  EXPECT_EQ(command.program, R"(C:\Windows\System32\msiexec.exe)");
  // The launch arguments sit inside one quoted property, so the quotes around "b c" are doubled.
  // The last of the three closing quotes ends the property itself.
  EXPECT_EQ(joinArguments(command.arguments),
            R"(/i "C:\Temp\Olvane-0.5.0-installer.msi" /passive /promptrestart )"
            R"(AUTOLAUNCHAPP=True LAUNCHAPPARGS="--a ""b c""")");
}

TEST(MsiCommand, FollowsTheInstallModeAndFallsBackToPlainMsiexec) {
  // Without a Windows folder the program is named without a path. The installer's own argument X=1
  // goes before the two launch properties.
  auto quiet = msiexecCommand(InstallMode::kQuiet, "p.msi", {}, {"X=1"}, std::nullopt);
  EXPECT_EQ(quiet.program, "msiexec.exe");
  EXPECT_EQ(quiet.arguments, (Arguments{"/i", "\"p.msi\"", "/quiet", "/promptrestart", "X=1",
                                        "AUTOLAUNCHAPP=True", "LAUNCHAPPARGS=\"\""}));
  auto basic = msiexecCommand(InstallMode::kBasicUi, "p.msi", {}, {}, std::nullopt);
  // Index 2 is the mode switch, after /i and the package path.
  EXPECT_EQ(basic.arguments[2], "/qb+");
}

TEST(MsiCommand, WritesEachGameArgumentByTheLaunchPropertyRules) {
  // Unlike in the NSIS rules, a slash needs no quotes. When an argument starts with a dash, only
  // the value after its first "=" is quoted: -x=a=b c becomes -x=""a=b c"". Without the dash the
  // whole argument is quoted. A quote inside the text is written as four.
  const QuoteCase cases[] = {
      {"plain", "plain"},
      {"a/b", "a/b"},
      {"", R"("""")"},
      {"two words", R"(""two words"")"},
      {R"(say"hi)", R"(""say""""hi"")"},
      {"--dossier=Mes Jeux", R"(--dossier=""Mes Jeux"")"},
      {R"(-x=a"b)", R"(-x=""a""""b"")"},
      {"-x=a=b c", R"(-x=""a=b c"")"},
      {"x=a b", R"(""x=a b"")"},
  };
  for (const auto& [argument, written] : cases)
    EXPECT_EQ(launchAppArgument(argument), written) << argument;
}

TEST(ShellExecuteFailure, NamesEachCode) {
  // Takes the place of the system's message lookup, so the table shows which codes are passed on
  // to it.
  auto systemMessage = [](long code) { return "system text " + std::to_string(code); };
  // Codes 4 and 33 have no text of their own and fall back to the message with the number.
  const std::pair<long, const char*> cases[] = {
      {0, "the system is out of memory or resources"},
      {2, "system text 2"},
      {3, "system text 3"},
      {5, "system text 5"},
      {8, "system text 8"},
      {11, "system text 11"},
      {26, "a sharing violation occurred"},
      {27, "no application is associated with the installer"},
      {31, "no application is associated with the installer"},
      {28, "the DDE transaction failed"},
      {29, "the DDE transaction failed"},
      {30, "the DDE transaction failed"},
      {32, "the specified DLL was not found"},
      {4, "ShellExecuteW failed with code 4"},
      {33, "ShellExecuteW failed with code 33"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(shellExecuteFailure(code, systemMessage), text);
}

TEST(InstallerFiles, AreNamedAfterTheGameAndTheVersion) {
  EXPECT_EQ(unpackFolderPrefix("Olvane", "0.5.0"), "Olvane-0.5.0-updater-");
  // The extension is given without its dot.
  EXPECT_EQ(installerFileName("Olvane", "0.5.0", "exe"), "Olvane-0.5.0-installer.exe");
  EXPECT_EQ(installerFileName("Olvane", "0.5.0", "msi"), "Olvane-0.5.0-installer.msi");
}

}  // namespace
}  // namespace olvane::update::windows
