// Whether a file named by another program's output lies inside a folder:
// the one check between a name yt-dlp printed (outside input: a page title
// can make any line) and what the file manager or xdg-open is given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brelquin {

// `path` made absolute against the working directory `cwd` when relative,
// with "." and empty components dropped and each ".." taking away the
// component before it ("/.." is "/"): read as written, no link followed.
std::string lexically_normal(std::string_view path, std::string_view cwd);

// The file `name` as lexically_normal() reads it, when it lies below
// `folder` (read the same way; the folder itself is no file of it) and no
// link inside the folder leads out of it: each component of the name below
// the folder that exists must be a link no further than the folder or a
// path inside it (as realpath() resolves both), or no link at all; a
// component that cannot be looked at (under a file, say) refuses the name,
// one that does not exist ends the look. Nothing otherwise, and for an
// empty name or one holding a NUL. Relative names are read against the
// process's working directory, where a child started by us wrote them.
// The folder may itself be a link: it is the user's.
std::optional<std::string> file_in_folder(std::string_view name, std::string_view folder);

}  // namespace brelquin
