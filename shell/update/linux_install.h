// Installing a verified release on Linux. The package is a ZIP archive holding
// the program under one fixed name at its top level. A per-user installation is
// replaced in place: the new program is written beside the old one and renamed
// over it, so the path the player starts always holds a whole program; the
// previous program stays beside it as "<program>.previous". If the new program
// fails its self-check, the previous one goes back in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace olvane::update {

// The program's name inside a Linux package.
inline constexpr std::string_view kPackagedProgram = "olvane";
inline constexpr std::string_view kPreviousSuffix = ".previous";

inline constexpr const char* kProgramNotInPackage =
    "binary for the current target not found in the archive";
inline constexpr const char* kProgramUnreadable = "the package's program cannot be read";
// Shown after "Echec : " in the banner.
inline constexpr const char* kSystemInstallation =
    "le jeu est installé pour tout le système : mets-le à jour avec le gestionnaire de paquets "
    "de ton système.";
// Followed by the step that failed and the system's reason, in brackets.
inline constexpr const char* kNotWritten = "la nouvelle version n’a pas pu être écrite";
inline constexpr const char* kRolledBack =
    "la nouvelle version ne démarre pas, la version précédente est remise en place.";
inline constexpr const char* kNotRestored =
    "la nouvelle version ne démarre pas et la précédente n’a pas pu être remise : réinstallez le "
    "jeu.";

// The program inside a verified ZIP package; nothing else of the archive is
// read, so no name in it can choose where anything is written. A signature
// vouches for the archive's bytes, not for the sizes it claims: a program said
// to be larger than `maxBytes` is refused before anything is set aside for it,
// and one whose bytes do not match its claim is refused as unreadable.
Result<std::vector<std::uint8_t>> programFromPackage(std::span<const std::uint8_t> package,
                                                     std::size_t maxBytes);

// Whether the program at `program` is the system's to replace rather than the
// player's: one under /usr (but not /usr/local, the administrator's own), where
// only the package manager writes, or one the player cannot write. Such a
// program never replaces itself.
bool isSystemInstallation(const std::filesystem::path& program);

// Whether the program at this path starts and passes its own checks, and if not, why.
using SelfCheck = std::function<Result<Done>(const std::filesystem::path& program)>;

// Puts `newProgram` in place of `program` (the running program's own path),
// keeping the old one, and rolls back when `selfCheck` refuses the new one.
Result<Done> replaceProgram(const std::filesystem::path& program,
                            std::span<const std::uint8_t> newProgram, const SelfCheck& selfCheck);

}  // namespace olvane::update
