/*
 * Takes the program out of a ZIP package held in memory, and separately swaps a program on disk
 * for new bytes. The swap writes a temporary file, copies the current program to its ".previous"
 * name, renames the temporary file into place, then runs the self-check at the final path. The
 * backup must exist before the rename, since the rollback copies from it. Temporary files sit
 * beside their target because rename works only within one filesystem.
 */
#include "linux_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

namespace olvane::update {
namespace {

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

// What the system said of the call that just failed.
std::string systemReason() { return std::strerror(errno); }

// A file in the program's folder under a fresh name, removed unless kept.
class TemporaryFile {
 public:
  // mkstemp fills in the X's of the pattern and creates the file. A constructor cannot return a
  // failure, so the reason is kept before later calls change errno, and write() reports it.
  explicit TemporaryFile(const std::filesystem::path& folder) {
    std::string pattern = (folder / ".olvane-update-XXXXXX").string();
    descriptor_ = mkstemp(pattern.data());
    if (descriptor_ >= 0)
      path_ = pattern;
    else
      notMade_ = systemReason();
  }
  ~TemporaryFile() {
    if (descriptor_ >= 0) close(descriptor_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Writes every byte, makes the file a program and flushes it to the disk.
  Result<Done> write(std::span<const std::uint8_t> bytes) {
    if (descriptor_ < 0) return Failure{notMade_};
    // One call may take fewer bytes than asked: with 100 to write and 60 taken, the next turn
    // starts at offset 60 with 40 left. Zero taken is a failure, or the loop could spin for ever.
    for (std::size_t done = 0; done < bytes.size();) {
      ssize_t written = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
      if (written <= 0) return Failure{written < 0 ? systemReason() : "nothing written"};
      done += static_cast<std::size_t>(written);
    }
    // mkstemp creates the file with mode 0600, which cannot be run. The flush comes before the
    // caller's rename, so that a power cut does not leave the program's name on half-written
    // content.
    if (fchmod(descriptor_, 0755) != 0 || fsync(descriptor_) != 0) return Failure{systemReason()};
    const int closed = close(descriptor_);
    // Cleared whatever close returned, so the destructor does not close the same number again.
    // Linux also refuses to execute a file still open for writing.
    descriptor_ = -1;
    if (closed != 0) return Failure{systemReason()};
    return Done{};
  }

  const std::filesystem::path& path() const { return path_; }
  // The file now lives under another name.
  void release() { path_.clear(); }

 private:
  int descriptor_ = -1;
  std::filesystem::path path_;
  std::string notMade_;
};

// Makes `from`'s content appear at `to` in one step, keeping `from`.
Result<Done> linkOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::string pattern = (to.parent_path() / ".olvane-link-XXXXXX").string();
  int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) return Failure{systemReason()};
  close(descriptor);
  std::error_code error;
  // mkstemp has already created this file, so the copy must be allowed to overwrite it.
  std::filesystem::copy_file(from, pattern, std::filesystem::copy_options::overwrite_existing,
                             error);
  std::string reason = error ? error.message() : "";
  if (!error && rename(pattern.c_str(), to.c_str()) != 0) reason = systemReason();
  if (reason.empty()) return Done{};
  unlink(pattern.c_str());
  return Failure{reason};
}

// The new program could not be put in place: at which step, and why.
Failure notWritten(std::string_view step, const std::string& reason) {
  return Failure{std::string(kNotWritten) + " (" + std::string(step) + " : " + reason + ")."};
}

// A rename changes the folder's entries, so the folder itself needs flushing for the new name to
// survive a power cut. Failures are ignored, as the rename has already happened.
void syncFolder(const std::filesystem::path& folder) {
  int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

// The new program is already in place: a self-check that throws has not
// vouched for it, so it is rolled back like one that failed.
bool passes(const SelfCheck& selfCheck, const std::filesystem::path& program) {
  try {
    return selfCheck(program).ok();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

Result<std::vector<std::uint8_t>> programFromPackage(std::span<const std::uint8_t> package,
                                                     std::size_t maxBytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the bytes with the caller: libzip reads from `package` itself, which must stay
  // alive as long as the archive.
  zip_source_t* source = zip_source_buffer_create(package.data(), package.size(), 0, &error);
  if (!source) return Failure{kProgramNotInPackage};
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  zip_error_fini(&error);
  if (!archive) {
    // Opening takes over the source only on success, so it is freed here.
    zip_source_free(source);
    return Failure{"the package is not a readable ZIP archive"};
  }
  std::string name(kPackagedProgram);
  zip_int64_t index = zip_name_locate(archive.get(), name.c_str(), ZIP_FL_ENC_RAW);
  zip_stat_t stat;
  if (index < 0 || zip_stat_index(archive.get(), index, 0, &stat) != 0 ||
      !(stat.valid & ZIP_STAT_SIZE))
    return Failure{kProgramNotInPackage};
  if (stat.size > maxBytes)
    return Failure{"the package's program is larger than the updater accepts (" +
                   std::to_string(maxBytes) + " bytes)"};
  std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive.get(), index, 0));
  if (!entry) return Failure{kProgramUnreadable};
  // Grows with what the archive really yields, never past the claim.
  std::vector<std::uint8_t> program;
  std::array<std::uint8_t, 1 << 16> chunk;
  for (;;) {
    zip_int64_t read = zip_fread(entry.get(), chunk.data(), chunk.size());
    // The subtraction cannot wrap, as this test keeps program.size() at or below stat.size. With a
    // claim of 100000 bytes, a first read of 65536 leaves 34464, and a longer second read is
    // refused.
    if (read < 0 || static_cast<zip_uint64_t>(read) > stat.size - program.size())
      return Failure{kProgramUnreadable};
    if (read == 0) break;
    program.insert(program.end(), chunk.begin(), chunk.begin() + read);
  }
  if (program.size() != stat.size) return Failure{kProgramUnreadable};
  return program;
}

bool isSystemInstallation(const std::filesystem::path& program) {
  const auto folder = program.parent_path();
  // Normalising first keeps ".." from misleading the prefix test: "/usr/local/../bin/olvane"
  // becomes "/usr/bin/olvane" and counts as the system's.
  const std::string path = program.lexically_normal().string();
  if (path.starts_with("/usr/") && !path.starts_with("/usr/local/")) return true;
  // Renaming over the program needs write access to its folder. A program that does not exist also
  // answers true.
  return access(folder.c_str(), W_OK) != 0 || access(program.c_str(), W_OK) != 0;
}

Result<Done> replaceProgram(const std::filesystem::path& program,
                            std::span<const std::uint8_t> newProgram, const SelfCheck& selfCheck) {
  if (isSystemInstallation(program)) return Failure{kSystemInstallation};
  const auto folder = program.parent_path();

  TemporaryFile next(folder);
  if (auto written = next.write(newProgram); !written)
    return notWritten("écriture dans le dossier du jeu", written.error());
  auto previous = program;
  previous += kPreviousSuffix;
  if (auto kept = linkOver(program, previous); !kept)
    return notWritten("mise de côté de la version en place", kept.error());
  if (rename(next.path().c_str(), program.c_str()) != 0)
    return notWritten("remplacement de la version en place", systemReason());
  next.release();
  syncFolder(folder);

  if (!passes(selfCheck, program)) {
    // Copies from the backup, so ".previous" stays on disk. Even a successful rollback returns a
    // failure, since the new version is not installed.
    bool restored = linkOver(previous, program).ok();
    syncFolder(folder);
    return Failure{restored ? kRolledBack : kNotRestored};
  }
  return Done{};
}

}  // namespace olvane::update
