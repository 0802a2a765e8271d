#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Replaces the file in one step: the bytes go to a temporary file in the same
// folder, which is flushed to disk and renamed over the target, and the folder
// entry is flushed too. A crash leaves either the old file or the new one,
// never part of either. The file is private to the user (mode 0600). On
// failure the old file is untouched, nothing is left behind, and *error says
// why in one line.
bool WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr);

// Whether a read goes through a symbolic link. Files of the user data folder
// are the game's own and never a link to somewhere else.
enum class Links { Follow, Refuse };

// The most a file read from outside the game's data may hold unless the
// caller says less: what any save, graveyard or cloud copy can reach, with room.
inline constexpr std::size_t kMaxReadBytes = std::size_t{32} * 1024 * 1024;

// The whole file; nullopt (and the reason in *error) when it cannot be read,
// or, with Links::Refuse, when it is a symbolic link. Only regular files are
// read: a FIFO, a device such as /dev/zero or a socket is refused without
// waiting on it, and so is a file of more than kMaxReadBytes.
std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string* error = nullptr,
                                    Links links = Links::Follow);
// The same with a limit of the caller's.
std::optional<std::string> ReadFileAtMost(const std::filesystem::path& file, std::size_t maxBytes,
                                          std::string* error = nullptr, Links links = Links::Follow);

// The UTC time as a file-name stamp ("20261227T214500Z"): the names of copies
// set aside sort by when they were made.
std::string UtcFileStamp();

}  // namespace platform
